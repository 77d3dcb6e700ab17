// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThreadPool>

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace quorvale {

// Runs work on one of pool's threads. The future gives what it returns, or
// rethrows what it threw, and can be waited for; dropping the future neither
// waits nor stops the work (a CancelToken the work checks does that).
template <typename Work>
std::future<std::invoke_result_t<Work &>> runInBackground(QThreadPool &pool, Work work)
{
    using Value = std::invoke_result_t<Work &>;
    // QThreadPool takes only copyable callables; a packaged_task is not one.
    auto task = std::make_shared<std::packaged_task<Value()>>(std::move(work));
    std::future<Value> result = task->get_future();
    pool.start([task] { (*task)(); });
    return result;
}

} // namespace quorvale

// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The input as UTF-16 units in a text view, all selected, painted offscreen
// at the start and scrolled to the end.
#include "textview.h"

#include <QApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_textview";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);

    QString text(qsizetype(size / 2), Qt::Uninitialized);
    if (!text.isEmpty())
        std::memcpy(text.data(), data, size_t(text.size()) * 2);
    const QSize area(320, 240);
    TextView view;
    view.resize(area);
    view.setText(text);
    view.selectAll();
    QImage image(area, QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    view.ensureVisible(text.size());
    view.render(&image);
    return 0;
}

// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <cstddef>

// A fixed-size buffer for secrets in libsodium's guarded memory
// (sodium_malloc: locked, never swapped, wiped when freed). Move-only.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size);
    // text in UTF-8, encoded straight into guarded memory (for passwords).
    static SecureBytes fromUtf8(QStringView text);
    ~SecureBytes();
    SecureBytes(SecureBytes &&other) noexcept;
    SecureBytes &operator=(SecureBytes &&other) noexcept;
    SecureBytes(const SecureBytes &) = delete;
    SecureBytes &operator=(const SecureBytes &) = delete;

    // False when the allocation failed (or for a default-constructed buffer).
    bool isValid() const { return m_data != nullptr; }
    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Keeps the first size bytes (size <= size()); the rest stays allocated.
    void shrink(std::size_t size);

private:
    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

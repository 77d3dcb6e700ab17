// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "securebytes.h"

#include "sodiumready.h"

#include <QStringEncoder>

#include <sodium.h>

#include <utility>

namespace {

void *guardedAllocation(std::size_t size)
{
    // libsodium has to be initialised before sodium_malloc is used, so a failed initialisation
    // gives null just as a failed allocation does.
    return sodiumReady() ? sodium_malloc(size) : nullptr;
}

} // namespace

// m_size is worked out from m_data, which relies on m_data being declared first; a failed
// allocation leaves null and 0.
SecureBytes::SecureBytes(std::size_t size)
    : m_data(static_cast<unsigned char *>(guardedAllocation(size))), m_size(m_data ? size : 0)
{
}

SecureBytes SecureBytes::fromUtf8(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound that shrink cuts to the encoded length; the extra byte keeps
    // the request above 0 for empty text.
    SecureBytes bytes(std::size_t(encoder.requiredSpace(text.size())) + 1);
    if (!bytes.isValid())
        return bytes;
    char *end = encoder.appendToBuffer(reinterpret_cast<char *>(bytes.m_data), text);
    bytes.shrink(std::size_t(end - reinterpret_cast<char *>(bytes.m_data)));
    return bytes;
}

void SecureBytes::shrink(std::size_t size)
{
    if (size < m_size) {
        // Wipes the dropped tail at once instead of leaving it until the buffer is freed.
        sodium_memzero(m_data + size, m_size - size);
        m_size = size;
    }
}

SecureBytes::~SecureBytes()
{
    sodium_free(m_data);
}

SecureBytes::SecureBytes(SecureBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

SecureBytes &SecureBytes::operator=(SecureBytes &&other) noexcept
{
    if (this != &other) {
        // sodium_free accepts null and wipes the old secret; on self-assignment it would free the
        // very buffer to be kept.
        sodium_free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

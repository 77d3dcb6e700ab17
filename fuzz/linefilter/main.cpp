// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Options, the "not" switch, a pattern and a text from the input, as raw
// units (lone surrogates included): the lines found in pieces of a few
// units, and those found in the text's first units then extended to all of
// it, are the lines found in one piece, unless a search gave up.
#include "linefilter.h"

#include <QCoreApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

QString units(const std::vector<char> &bytes)
{
    QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    if (!text.isEmpty())
        std::memcpy(text.data(), bytes.data(), size_t(text.size()) * 2);
    return text;
}

// The lines found, or nothing if the filter gave up.
std::vector<qsizetype> lines(const LineFilter &filter, bool *final)
{
    std::vector<qsizetype> all;
    for (qsizetype i = 0; i < filter.count(); ++i)
        all.push_back(filter.lineAt(i));
    *final = filter.isFinal();
    return all;
}

std::vector<qsizetype> filtered(const LineFilter::Pattern &pattern, const QString &text, qsizetype pieces,
                                qsizetype grownFrom, bool *final)
{
    LineFilter filter;
    filter.setWorkerThreads(2);
    filter.setPieceUnits(pieces);
    filter.start(pattern, DocumentBuffer(text.left(grownFrom)));
    filter.finish();
    if (grownFrom < text.size()) {
        filter.extend(DocumentBuffer(text));
        filter.finish();
    }
    return lines(filter, final);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // for the filter's queued reports
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int flags = input.ConsumeIntegralInRange<int>(0, 15);
    const auto pieces = input.ConsumeIntegralInRange<qsizetype>(1, 16);
    const auto cut = input.ConsumeIntegralInRange<qsizetype>(0, 64);
    const QString pattern = units(input.ConsumeBytes<char>(2 * input.ConsumeIntegralInRange<size_t>(1, 12)));
    const QString text = units(input.ConsumeRemainingBytes<char>());
    const LineFilter::Pattern filter{pattern, Finder::Options(flags & 7), (flags & 8) != 0};

    bool wholeFinal = false;
    bool piecesFinal = false;
    bool grownFinal = false;
    const std::vector<qsizetype> expected = filtered(filter, text, LineFilter::DefaultPieceUnits, text.size(),
                                                     &wholeFinal);
    const std::vector<qsizetype> inPieces = filtered(filter, text, pieces, text.size(), &piecesFinal);
    const std::vector<qsizetype> grown = filtered(filter, text, pieces, qMin(cut, text.size()), &grownFinal);
    if (wholeFinal && piecesFinal && inPieces != expected)
        qFatal("pieces of %lld units found other lines than one piece", static_cast<long long>(pieces));
    if (wholeFinal && grownFinal && grown != expected)
        qFatal("the filter of %lld units grown found other lines than one of all", static_cast<long long>(cut));
    return 0;
}

// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Options, a pattern and a text from the input, as raw units (lone
// surrogates included): the matches found a few units at a time are those
// found in one window over the whole text, and an expression finds those
// it finds in a group, unless a search gave up.
#include "finder.h"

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

class Text : public Finder::Text {
public:
    explicit Text(QString text) : m_text(std::move(text)) {}
    qsizetype size() const override { return m_text.size(); }
    QStringView read(qsizetype from, qsizetype to) const override { return QStringView(m_text).sliced(from, to - from); }

private:
    QString m_text;
};

// Every match as position and length, or nothing if the search gave up.
std::vector<qsizetype> matches(const Finder &finder, const Text &text, bool *complete)
{
    std::vector<qsizetype> all;
    const Finder::Outcome outcome = finder.scan(text, 0, text.size(), [&all](const Finder::Match &match) {
        all.push_back(match.position);
        all.push_back(match.length);
        return true;
    });
    *complete = outcome.end == Finder::End::Complete;
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto options = Finder::Options(input.ConsumeIntegralInRange<int>(0, 7));
    const auto window = input.ConsumeIntegralInRange<qsizetype>(1, 16);
    const QString pattern = units(input.ConsumeBytes<char>(2 * input.ConsumeIntegralInRange<size_t>(1, 12)));
    const Text text(units(input.ConsumeRemainingBytes<char>()));

    Finder whole;
    whole.setPattern(pattern, options);
    Finder pieces = whole;
    pieces.setWindowSize(window);
    bool wholeComplete = false;
    bool piecesComplete = false;
    const std::vector<qsizetype> expected = matches(whole, text, &wholeComplete);
    const std::vector<qsizetype> found = matches(pieces, text, &piecesComplete);
    if (wholeComplete && piecesComplete && found != expected)
        qFatal("windows of %lld units found other matches than one window", static_cast<long long>(window));
    // The same expression in a group of its own has no literal prefix, so it
    // is run at every place: the same matches as where the prefix is.
    Finder grouped;
    grouped.setPattern(u"(?:"_qs + pattern + u')', options);
    bool groupedComplete = false;
    if ((options & Finder::RegularExpression) && whole.isSearchable() && grouped.isSearchable()
        && matches(grouped, text, &groupedComplete) != expected && wholeComplete && groupedComplete)
        qFatal("an expression found other matches than the same in a group");
    return 0;
}

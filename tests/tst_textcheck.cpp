// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher.h"
#include "testhelpers.h"
#include "textcheck.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keys as quorvale-admin init makes them: 31 lower-case letters and digits.
const QString rightKey = u"k3v9q0x7m2a8d4w1z6c5r0t9y8u7i6o"_s;
// These keep to the lower-case letters and digits of rightKey, so a wrong-key row fails on the
// key's value and not on its kind of characters.
const QStringList wrongKeys = {u"0123456789abcdefghijklmnopqrstu"_s, u"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"_s,
                               u"a1b2c3d4e5f6g7h8i9j0klmnopqrstu"_s};

// Text outside ASCII, a line or two each, so the check also has to judge short strings in several
// scripts.
const QList<std::pair<const char *, QString>> shortLogs = {
    {"Chinese", u"2026-12-22 错误：磁盘已满，无法写入日志文件 /var/log/app.log\n2026-12-22 信息：服务已重新启动\n"_s},
    {"Japanese", u"2026-12-22 エラー：ディスクがいっぱいです。ログファイルに書き込めません。\n"_s},
    {"Korean", u"2026-12-22 오류: 디스크가 가득 찼습니다. 로그 파일에 쓸 수 없습니다.\n"_s},
    {"Russian", u"2026-12-22 ОШИБКА: диск заполнен, запись в журнал невозможна\n"_s},
    {"Greek and English", u"2026-12-22 Σφάλμα: ο δίσκος είναι γεμάτος (disk full), error code 28\n"_s},
};

} // namespace

class tst_TextCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decryptedDocuments_data();
    void decryptedDocuments();
};

void tst_TextCheck::decryptedDocuments_data()
{
    QTest::addColumn<QString>("decrypted");
    QTest::addColumn<bool>("text");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("tabs, form feed and line ends") << u"a\tb\fc\r\nd\re\n"_s << true;
    QTest::newRow("controls") << u"\x01\x02\x03\x1b[0m\x7f"_s << false;
    QTest::newRow("private use") << QString(40, QChar(0xE123)) << false;
    QTest::newRow("lone surrogates") << u"ab"_s + QString(20, QChar(0xD800)) << false;

    QList<std::pair<QString, QString>> logs;
    const QDir examples(QStringLiteral(QUORVALE_EXAMPLES_DIR));
    for (const QString &name : examples.entryList({u"*.txt"_s}, QDir::Files)) {
        const QByteArray bytes = testhelpers::readAll(examples.filePath(name));
        // A failed QVERIFY returns from this function, so an example that reads as empty ends the
        // set-up before any later row is added.
        QVERIFY(!bytes.isEmpty());
        logs.append({name, QString::fromUtf8(bytes)});
        // A plain log opened as a document by a reader: its bytes paired into units, decrypted.
        QString paired;
        // The first byte of a pair is the low half: the bytes of "20", 0x32 and 0x30, give the
        // unit 0x3032. Without the uchar casts, a byte from 0x80 up could sign-extend and
        // overwrite the other half. An odd last byte is left out.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            paired += QChar(char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8));
        QTest::addRow("%s, a plain file opened as a document", qPrintable(name))
            << DecryptText(paired, rightKey) << false;
    }
    for (const auto &[name, log] : shortLogs)
        logs.append({QString::fromLatin1(name), log});
    // Holds only if the directory gave at least one *.txt file; otherwise the rows built from
    // files would be missing without notice.
    QVERIFY(logs.size() > shortLogs.size());

    for (const auto &[name, log] : std::as_const(logs)) {
        // One ciphertext serves all the rows of a log: the right key has to give text, each wrong
        // key something the check refuses.
        const QString published = EncryptText(log, rightKey);
        QTest::addRow("%s, right key", qPrintable(name)) << DecryptText(published, rightKey) << true;
        for (qsizetype k = 0; k < wrongKeys.size(); ++k)
            QTest::addRow("%s, wrong key %d", qPrintable(name), int(k + 1))
                << DecryptText(published, wrongKeys.at(k)) << false;
    }
}

void tst_TextCheck::decryptedDocuments()
{
    QFETCH(QString, decrypted);
    QFETCH(bool, text);
    // On failure the odd share is printed too, since the bare comparison says nothing about the
    // string.
    QVERIFY2(textcheck::looksLikeText(decrypted) == text,
             qPrintable(u"odd share %1"_s.arg(textcheck::oddShare(decrypted))));
}

QTEST_MAIN(tst_TextCheck)
#include "tst_textcheck.moc"

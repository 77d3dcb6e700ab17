// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commondialog.h"
#include "scripteddialogservice.h"
#include "testhelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks CommonDialog against a ScriptedDialogService, which gives answers queued beforehand and
// records the requests, and QtDialogService against a real QFileDialog. A test queues its answers,
// calls a Show method, then compares the result, the dialog's properties and what was recorded.
// With no answer left the scripted service reports Cancelled, which two of the tests rely on. The
// real dialog needs the main function below, which gives the process an empty configuration folder
// before the QApplication exists.
class tst_CommonDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before each data row, not just once per function, so the setting is made
    // anew every time.
    void init() { testhelpers::failOnWarnings(); }
    void nameFilters_data();
    void nameFilters();
    void outcomes_data();
    void outcomes();
    void filterPositionIsRemembered();
    void printerDialogGetsTitleAndFlags();
    void platformFileDialog_data();
    void platformFileDialog();
};

void tst_CommonDialog::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // A pattern already in the description is not repeated, and *.* becomes *, because *.* read as
    // a plain wildcard would leave out names without a dot.
    QTest::newRow("three pairs")
        << u"UNICODE Files (*.uni)|*.uni|ASCII Files (*.txt)|*.txt|All Files (*.*)|*.*"_s
        << QStringList{u"UNICODE Files (*.uni)"_s, u"ASCII Files (*.txt)"_s, u"All Files (*)"_s};
    QTest::newRow("description without pattern") << u"Logs|*.log"_s << QStringList{u"Logs (*.log)"_s};
    QTest::newRow("several patterns") << u"Text|*.txt;*.log"_s << QStringList{u"Text (*.txt *.log)"_s};
    // Three pieces make one pair; the third has no pattern to go with it and yields no filter.
    QTest::newRow("unpaired tail ignored") << u"Logs|*.log|Dangling"_s << QStringList{u"Logs (*.log)"_s};
    QTest::newRow("empty") << QString() << QStringList();
}

void tst_CommonDialog::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(CommonDialog::nameFilters(filter), expected);
}

void tst_CommonDialog::outcomes_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("answerPath");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("fileTitle");

    // Must equal the FileName that outcomes() sets before the call, since the rows that are not
    // confirmed expect it back unchanged.
    const QString before = u"/logs/before.uni"_s;
    QTest::newRow("open confirmed") << false << int(DialogResult::Confirmed) << u"/logs/x/new.uni"_s
                                    << int(DialogResult::Confirmed) << u"/logs/x/new.uni"_s << u"new.uni"_s;
    // The chosen name is kept as it is: no .log is added, although that is the only filter
    // offered.
    QTest::newRow("save confirmed") << true << int(DialogResult::Confirmed) << u"/logs/out"_s
                                    << int(DialogResult::Confirmed) << u"/logs/out"_s << u"out"_s;
    QTest::newRow("open cancelled") << false << int(DialogResult::Cancelled) << QString()
                                    << int(DialogResult::Cancelled) << before << u"before.uni"_s;
    QTest::newRow("save failed") << true << int(DialogResult::Failed) << QString() << int(DialogResult::Failed)
                                 << before << u"before.uni"_s;
    // Taking over the empty path would wipe FileName, so such an answer turns into Failed and the
    // old name stays.
    QTest::newRow("confirmed without a path counts as failed")
        << false << int(DialogResult::Confirmed) << QString() << int(DialogResult::Failed) << before
        << u"before.uni"_s;
}

void tst_CommonDialog::outcomes()
{
    QFETCH(bool, save);
    QFETCH(int, result);
    QFETCH(QString, answerPath);
    QFETCH(int, expected);
    QFETCH(QString, fileName);
    QFETCH(QString, fileTitle);

    ScriptedDialogService service;
    CommonDialog dialog(service);
    dialog.FileName = u"/logs/before.uni"_s;
    dialog.FileTitle = u"before.uni"_s;
    dialog.DialogTitle = u"Title"_s;
    dialog.InitDir = u"/start"_s;
    dialog.Filter = u"Logs|*.log"_s;
    dialog.Flags = 264;
    // Queued before the Show call, because the service answers at once from its list.
    service.fileAnswers.append({DialogResult(result), answerPath, 0});

    QCOMPARE(int(save ? dialog.ShowSave() : dialog.ShowOpen()), expected);
    QCOMPARE(dialog.FileName, fileName);
    QCOMPARE(dialog.FileTitle, fileTitle);

    // The dialog was given the shared properties and the current file.
    QCOMPARE(service.fileRequests.size(), 1);
    const DialogService::FileRequest request = service.fileRequests.constFirst();
    QCOMPARE(request.save, save);
    QCOMPARE(request.title, u"Title"_s);
    QCOMPARE(request.initialFolder, u"/start"_s);
    // In the confirmed rows FileName has changed by now, but the request must still hold the name
    // from before the answer.
    QCOMPARE(request.proposedName, u"/logs/before.uni"_s);
    QCOMPARE(request.nameFilters, QStringList{u"Logs (*.log)"_s});
}

void tst_CommonDialog::filterPositionIsRemembered()
{
    ScriptedDialogService service;
    CommonDialog dialog(service);
    dialog.Filter = u"A|*.a|B|*.b|C|*.c"_s;

    dialog.ShowOpen(); // cancelled: the first pair
    service.answerFile(u"/x.c"_s, 2);
    // This call is itself still offered position 0; its answer, 2, shows up from the next request
    // on.
    dialog.ShowSave(); // confirmed with the third pair
    service.answerFile(DialogResult::Cancelled);
    dialog.ShowOpen(); // offers the third pair; a cancel does not change it
    dialog.ShowOpen();
    dialog.Filter = u"Only|*.*"_s;
    dialog.ShowOpen(); // a shorter filter: back to its first pair

    // The five calls are offered 0, 0, 2, 2 and 0. The last 0 comes from the new filter, whose
    // single pair leaves no position 2.
    QList<int> offered;
    for (const DialogService::FileRequest &request : std::as_const(service.fileRequests))
        offered << request.selectedFilter;
    QCOMPARE(offered, (QList<int>{0, 0, 2, 2, 0}));
}

void tst_CommonDialog::printerDialogGetsTitleAndFlags()
{
    ScriptedDialogService service;
    CommonDialog dialog(service);
    dialog.DialogTitle = u"Print"_s;
    dialog.Flags = 264;
    QPrinter printer;
    // One answer for two calls: the second falls back to Cancelled, and must pass on title and
    // flags all the same.
    service.answerPrinter(DialogResult::Confirmed);
    QCOMPARE(dialog.ShowPrinter(printer), DialogResult::Confirmed);
    QCOMPARE(dialog.ShowPrinter(printer), DialogResult::Cancelled);
    QCOMPARE(service.printerTitles, (QStringList{u"Print"_s, u"Print"_s}));
    QCOMPARE(service.printerFlags, (QList<qint32>{264, 264}));
}

void tst_CommonDialog::platformFileDialog_data()
{
    QTest::addColumn<QString>("proposed"); // below the temporary folder, or empty
    QTest::addColumn<QString>("folder");   // the folder the dialog shows, below it
    QTest::addColumn<QString>("selected"); // the name in the file name box

    QTest::newRow("no current file") << QString() << u"start"_s << QString();
    // The initial folder is "start" in both rows, so this one shows that the current file's folder
    // takes precedence.
    QTest::newRow("current file elsewhere") << u"other/app.uni"_s << u"other"_s << u"app.uni"_s;
}

void tst_CommonDialog::platformFileDialog()
{
    QFETCH(QString, proposed);
    QFETCH(QString, folder);
    QFETCH(QString, selected);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"start"_s) && QDir(dir.path()).mkpath(u"other"_s));
    QtDialogService service;
    DialogService::FileRequest request;
    request.save = true;
    request.title = u"Save File"_s;
    request.nameFilters = QStringList{u"UNICODE Files (*.uni)"_s, u"All Files (*)"_s};
    // The second filter, because the first is what a dialog shows when nothing is selected.
    request.selectedFilter = 1;
    request.initialFolder = dir.filePath(u"start"_s);
    if (!proposed.isEmpty())
        request.proposedName = dir.filePath(proposed);

    QString shownFolder, shownName, shownFilter, shownTitle;
    // chooseFile blocks in the dialog's own event loop, so the look at the dialog is queued
    // beforehand and runs from inside that loop. Capturing by reference works because the locals
    // outlive the call.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shownTitle = dialog->windowTitle();
        shownFolder = dialog->directory().absolutePath();
        shownFilter = dialog->selectedNameFilter();
        // The object name of the edit box in Qt's own widget dialog. Without such a child
        // shownName stays empty.
        if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
            shownName = name->text();
        // Ends the dialog's loop and lets chooseFile return Cancelled, so everything has to be
        // read before it.
        dialog->reject();
    });
    const DialogService::FileAnswer answer = service.chooseFile(nullptr, request);
    QCOMPARE(answer.result, DialogResult::Cancelled);
    QCOMPARE(shownTitle, u"Save File"_s);
    QCOMPARE(shownFolder, QDir(dir.filePath(folder)).absolutePath());
    QCOMPARE(shownFilter, u"All Files (*)"_s);
    QCOMPARE(shownName, selected);
    // Cancelled or not, Qt's dialog state is not kept between runs.
    QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

int main(int argc, char *argv[])
{
    // An empty configuration folder of its own, to see that nothing is written there.
    QTemporaryDir config;
    // Set before the QApplication is made, so that nothing in the process starts out with the
    // user's real folder. config is declared first and therefore removed last.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    tst_CommonDialog test;
    // QTEST_MAIN would do this; with a main of our own it has to be written out.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commondialog.moc"
#include "testhelpers.h"

/*
 * Tests the save dialog path. SaveDialogs converts a "label|pattern|…" filter into toolkit name
 * filters and a default suffix. ShowSaveDialog either consumes results queued with SetNextResult,
 * in order, and records each request in Log, or, with nothing queued, shows a real QFileDialog
 * even when called from a background thread. The real-dialog tests run ShowSaveDialog through
 * std::async and drive the dialog from the test thread, which keeps the event loop turning inside
 * QTest::qWaitFor.
 */
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <future>

#include "WindowFixture.h"
#include "app/QtText.h"

namespace tarvolin::testing {
namespace {

// A label that already ends with its pattern in parentheses is kept as it is. Otherwise "
// (pattern)" is appended. Each label and pattern pair becomes one filter, and an empty filter
// gives none.
TEST(SaveDialogFilterTest, ExportFiltersBecomeToolkitFilters) {
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("默认保存为 office Excel文件(*.xlsx)|*.xlsx"),
         {QStringLiteral("默认保存为 office Excel文件(*.xlsx)")}},
        {QStringLiteral("表格|*.xls"), {QStringLiteral("表格 (*.xls)")}},
        {QStringLiteral("A|*.a|B|*.b"), {QStringLiteral("A (*.a)"), QStringLiteral("B (*.b)")}},
        {QString(), {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(SaveDialogs::NameFilters(filter), expected) << filter.toStdString();
}

// The suffix is taken from the first pattern of the first pair, so "*.a;*.b" gives "a".
// Wildcard-only patterns such as "*.*" or "*" give no suffix.
TEST(SaveDialogFilterTest, TheFirstPatternGivesTheDefaultSuffix) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("默认保存为 office Excel文件(*.xlsx)|*.xlsx"), QStringLiteral("xlsx")},
        {QStringLiteral("A|*.a;*.b|B|*.c"), QStringLiteral("a")},
        {QStringLiteral("全部|*.*"), QString()},
        {QStringLiteral("全部|*"), QString()},
        {QString(), QString()},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(SaveDialogs::DefaultSuffix(filter), expected) << filter.toStdString();
}

using SaveDialogTest = WindowTest;

SaveDialogSpec XlsxDialog() {
    return {DialogKind::Save, "默认保存为 office Excel文件(*.xlsx)|*.xlsx"_t, "全部数据  9时7分3秒"_t,
            "/tmp/"_t};
}

TEST_F(SaveDialogTest, AnsweredDialogReturnsThePathOrNothingOnCancel) {
    Open();
    // Both results are queued before either dialog is asked for. The first call takes the path and
    // the second takes the cancel.
    SaveDialogs::SetNextResult(QStringLiteral("/tmp/全部数据.xlsx"));
    SaveDialogs::SetNextResult(std::nullopt);
    EXPECT_EQ(window->ShowSaveDialog(XlsxDialog()), std::optional<Text>("/tmp/全部数据.xlsx"_t));
    EXPECT_EQ(window->ShowSaveDialog(XlsxDialog()), std::nullopt);
    // Scripted answers are still logged with the filters, file name, folder and modality the
    // dialog was asked for.
    const auto log = SaveDialogs::Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].nameFilters, QStringList{QStringLiteral("默认保存为 office Excel文件(*.xlsx)")});
    EXPECT_EQ(log[0].fileName, QStringLiteral("全部数据  9时7分3秒"));
    EXPECT_EQ(log[0].folder, QStringLiteral("/tmp/"));
    EXPECT_TRUE(log[0].modal);
}

TEST_F(SaveDialogTest, RealDialogForABackgroundThreadIsSetUpAndCancelled) {
    Open().show();
    // The call blocks until the dialog is answered, so it runs on another thread while this thread
    // spins the event loop in qWaitFor.
    auto chosen = std::async(std::launch::async, [&] { return window->ShowSaveDialog(XlsxDialog()); });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(widget); d && d->isVisible()) dialog = d;
            return dialog != nullptr;
        },
        5000));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("默认保存为 office Excel文件(*.xlsx)")});
    // The trailing slash of "/tmp/" is dropped by absolutePath.
    EXPECT_EQ(dialog->directory().absolutePath(), QStringLiteral("/tmp"));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("xlsx"));
    dialog->reject();
    // Polling with a zero timeout keeps the event loop running until the background call returns.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return chosen.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(chosen.get(), std::nullopt);
}

// Returns the first visible file dialog among the top-level widgets, or null.
QFileDialog* VisibleFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(widget); d && d->isVisible()) return d;
    return nullptr;
}

// Typing a bare name over an existing .xlsx must ask before that file is replaced.
TEST_F(SaveDialogTest, BareNameOfAnExistingFileIsQuestionedBeforeItIsReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile existing(folder.filePath(QStringLiteral("keep.xlsx")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    Open().show();
    SaveDialogSpec spec = XlsxDialog();
    spec.initialFolder = ToText(folder.path());
    auto chosen = std::async(std::launch::async, [&] { return window->ShowSaveDialog(spec); });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = VisibleFileDialog()) != nullptr; }, 5000));
    // The test reaches the dialog's file name field by its object name and asserts that it exists.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // A name without a suffix becomes keep.xlsx through the default suffix, and that file already
    // exists.
    name->setText(QStringLiteral("keep"));

    // The question is modal inside accept(): answer it from the event loop.
    QString question;
    QMessageBox::StandardButton reply = QMessageBox::No;
    // The question box runs its own modal loop inside accept(). The timer fires every 20 ms within
    // that loop and clicks whichever reply is current.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->button(reply)->click();
        }
    });
    answerer.start(20);
    // The call goes through QDialog's declaration and, because accept is virtual, reaches the file
    // dialog's own accept. It returns only after the question is answered.
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    EXPECT_TRUE(question.contains(QStringLiteral("keep.xlsx"))) << question.toStdString();
    EXPECT_EQ(chosen.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "No keeps the dialog open";

    // Yes chooses the full name.
    question.clear();
    // The same timer is still running and now answers Yes.
    reply = QMessageBox::Yes;
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_FALSE(question.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return chosen.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(chosen.get(), std::optional<Text>(ToText(folder.filePath(QStringLiteral("keep.xlsx")))));
}

}  // namespace
}  // namespace tarvolin::testing

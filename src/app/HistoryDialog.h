#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "crawl/StartSearch.h"
#include "store/StoreRecords.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvolin {

class MainWindow;
struct StoredRowsChoice;

// "历史记录": the stored runs, newest first, and what can be done with them: list their rows in
// the main window, export them, go on with a run that did not finish, forget them. Not modal; it
// works while a run is under way and shows each run's end as it comes.
class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    // runOptions gives what a resumed run is told (the settings at the time of the click).
    HistoryDialog(MainWindow& window, std::function<RunOptions()> runOptions);
    ~HistoryDialog() override;

    // The window's one history dialog, made on first use, shown and raised.
    static HistoryDialog* ShowFor(MainWindow& window, std::function<RunOptions()> runOptions);

    void Refresh();

    // The buttons' handlers, public so that tests can reach them by name.
    void ListSelected();    // 放回列表
    void ExportSelected();  // 导出…
    void ExportUnique();    // 全部去重导出…
    void ResumeSelected();  // 继续
    void ForgetSelected();  // 删除

    QTableWidget* Table() const { return table_; }
    QPushButton* Button(const QString& text) const;
    QString LocationText() const;
    // Selects the rows of these runs (for tests and after a refresh).
    void SelectRuns(const std::vector<RunId>& runs);
    // The selected runs, oldest first.
    std::vector<RunRecord> SelectedRuns() const;

private:
    void UpdateButtons();
    void ExportChoice(const StoredRowsChoice& choice, const Text& namePrefix);

    MainWindow& window_;
    std::function<RunOptions()> runOptions_;
    QTableWidget* table_ = nullptr;
    QLabel* location_ = nullptr;
    std::vector<QPushButton*> buttons_;
    std::vector<RunRecord> runs_;  // as shown, newest first
    int listener_ = 0;
};

}  // namespace tarvolin

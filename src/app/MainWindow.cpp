/*
 * Builds the main window from the layout tables: a keyword box, two drop-down lists, four run
 * buttons, the result list over its model, a status bar of panels and a popup menu. What buttons
 * and menu items do comes from the WindowActions callbacks given at construction; the window only
 * decides when to call them, and starts pause, continue and stop on detached threads. Worker
 * threads reach the window through the Controls methods, each of which hands its work to the
 * WindowBridge to run on the window thread. Boxes and save dialogs asked for by a worker open
 * without blocking and are kept in openBoxes_, so closing the window ends them.
 */
#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "app/DetachedThreads.h"
#include "app/InterfaceFont.h"
#include "app/MessageBoxes.h"
#include "app/QtText.h"
#include "app/ResultListModel.h"
#include "app/ResultListView.h"
#include "app/SaveDialogs.h"
#include "app/WindowBridge.h"
#include "app/WindowLayout.h"
#include "platform/Folders.h"
#include "platform/ShellOpen.h"
#include "platform/ThreadControl.h"
#include "shell/BuildConstants.h"
#include "shell/RunClock.h"
#include "shell/RunState.h"

namespace tarvolin {
namespace {

MessageBoxSpec Box(const Text& text, const Text& title = {}, BoxButtons buttons = BoxButtons::Ok,
                   BoxIcon icon = BoxIcon::None, bool rightAligned = false) {
    return MessageBoxSpec{text, title, buttons, icon, rightAligned, {}};
}

// The stop of the calling thread, when it is a controlled one: a box it waits on closes on stop.
std::stop_token CallerStopToken() {
    // Outside a controlled thread this is a default token, which never reports a stop, so the
    // caller waits for an answer.
    platform::ThreadControl* control = platform::CurrentThreadControl();
    return control ? control->StopToken() : std::stop_token{};
}

void MakeExportFolder() {
    // Beside the program, or in the user's documents for an installed copy.
    std::string folder = platform::ExportFolder();
    // An empty folder name means there is nothing to make.
    if (folder.empty()) return;
    if (platform::PathIsDirectory(folder)) return;
    if (folder.back() != '/') folder += '/';
    platform::MakeSureDirectoryPathExists(folder);  // a failure leaves the exports to fail later
}

}  // namespace

MainWindow::MainWindow(WindowActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), bridge_(WindowBridge::Create(this)) {
    setWindowTitle(QString::fromUtf8(layout::kCaption));
    // Until FitOuterSize learns the frame, growth is measured from the outer size itself.
    defaultClientSize_ = layout::kOuterSize;
    resize(layout::kOuterSize);
    move(layout::kWindowPosition);
    BuildControls();
    BuildList();
    BuildStatusBar();
    BuildPopupMenu();
    connect(&clock_, &QTimer::timeout, this, &MainWindow::ClockTick);
    // Dereferences list_ and statusBar_, so it must come after BuildList and BuildStatusBar.
    PlaceFollowingControls();
    Created();
}

MainWindow::~MainWindow() {
    CloseControls();
}

void MainWindow::CloseControls() {
    // The bridge is shut first so no new work reaches the window; then open boxes are deleted and
    // the clock stopped. Both closeEvent and the destructor come here.
    bridge_->Shutdown();
    CloseOpenBoxes();
    clock_.stop();
}

void MainWindow::BuildControls() {
    // kControls is read by position: 0 is the label, 1 the keyword box, 2 and 3 the two lists, and
    // 4 to 7 the four buttons.
    const auto& places = layout::kControls;
    auto* label = new QLabel(QString::fromUtf8(places[0].text), this);
    label->setObjectName(QString::fromUtf8(places[0].name));
    label->setGeometry(places[0].rect);
    FitTextToWidth(*label);

    keyword_ = new QLineEdit(this);
    keyword_->setObjectName(QString::fromUtf8(places[1].name));
    keyword_->setGeometry(places[1].rect);

    autoExport_ = new QComboBox(this);
    interfaces_ = new QComboBox(this);
    const std::pair<QComboBox*, std::vector<const char*>> lists[] = {
        {autoExport_, {layout::kAutoExportItems.begin(), layout::kAutoExportItems.end()}},
        {interfaces_, {layout::kInterfaceItems.begin(), layout::kInterfaceItems.end()}},
    };
    for (int i = 0; i < 2; ++i) {
        QComboBox* box = lists[i].first;
        box->setObjectName(QString::fromUtf8(places[2 + i].name));
        box->setGeometry(places[2 + i].rect);
        box->setEditable(false);
        box->setMaxVisibleItems(30);
        box->setFont(label->font());  // the form's font cuts the longer items
        for (const char* item : lists[i].second)
            box->addItem(QString::fromUtf8(item));
        box->setCurrentIndex(0);
    }

    // Same order as places 4 to 7: handlers[i] goes with places[4 + i].
    void (MainWindow::*const handlers[])() = {&MainWindow::StartClicked, &MainWindow::PauseClicked,
                                              &MainWindow::ContinueClicked, &MainWindow::StopClicked};
    for (int i = 0; i < 4; ++i) {
        const layout::Place& place = places[4 + i];
        auto* button = new QPushButton(QString::fromUtf8(place.text), this);
        button->setObjectName(QString::fromUtf8(place.name));
        button->setGeometry(place.rect);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handlers[i]);
    }
}

void MainWindow::BuildList() {
    model_ = new ResultListModel(this);
    list_ = new ResultListView(this);
    list_->setObjectName(QString::fromUtf8(layout::kList.name));
    list_->setModel(model_);
    // One width from layout::kColumns for each model column.
    for (int column = 0; column < ResultListModel::kColumnCount; ++column)
        list_->horizontalHeader()->resizeSection(column, layout::kColumns[column].width);
    // Both the list area and its header open the same menu, with the pointer converted to screen
    // coordinates.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowPopupMenu(list_->viewport()->mapToGlobal(at)); });
    connect(list_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowPopupMenu(list_->horizontalHeader()->mapToGlobal(at)); });
}

void MainWindow::BuildStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QString::fromUtf8(layout::kStatusBar.name));
    statusBar_->setSizeGripEnabled(false);
    // Panels side by side from the left edge, each as wide as given; the bar clips the last one
    // where the widths add up to more than the bar (as a Windows status bar does).
    int left = 0;
    for (int index = 0; index < static_cast<int>(layout::kPanels.size()); ++index) {
        auto* panel = new QLabel(QString::fromUtf8(layout::kPanels[index].text), statusBar_);
        panel->setObjectName(QStringLiteral("panel%1").arg(index));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        // Each panel is as tall as the bar; for example, widths 120 and 80 put the panels at x 0
        // and x 120.
        panel->setGeometry(left, 0, layout::kPanels[index].width, layout::kStatusBar.rect.height());
        left += layout::kPanels[index].width;
        panels_.push_back(panel);
    }
    statusBar_->raise();  // above the part of the list it covers
}

void MainWindow::BuildPopupMenu() {
    popupMenu_ = new QMenu(QStringLiteral("程序菜单"), this);
    popupMenu_->setObjectName(QStringLiteral("程序菜单"));
    QMenu* exports = popupMenu_->addMenu(QStringLiteral("导出excel"));
    // Builds one handler per column; the menu passes columns 0, 3 and 5 with their header and file
    // name prefix. After the action returns, pending events are processed.
    const auto exportColumn = [this](int column, const char* header, const char* prefix) {
        return [this, column, header, prefix] {
            if (actions_.exportColumn)
                actions_.exportColumn(*this, column, Utf8Text(header), Utf8Text(prefix));
            QCoreApplication::processEvents();
        };
    };
    connect(exports->addAction(QStringLiteral("全部导出")), &QAction::triggered, this, [this] {
        if (actions_.exportAll) actions_.exportAll(*this);
        QCoreApplication::processEvents();
    });
    connect(exports->addAction(QStringLiteral("公司名")), &QAction::triggered, this,
            exportColumn(0, "公司名", "公司名  "));
    connect(exports->addAction(QStringLiteral("手机号")), &QAction::triggered, this,
            exportColumn(3, "手机号", "手机号  "));
    connect(exports->addAction(QStringLiteral("邮箱")), &QAction::triggered, this,
            exportColumn(5, "邮箱", "邮箱  "));
    connect(popupMenu_->addAction(QStringLiteral("清空列表")), &QAction::triggered, this,
            &MainWindow::ClearList);
    connect(popupMenu_->addAction(QStringLiteral("联系作者")), &QAction::triggered, this,
            &MainWindow::ContactAuthor);
    connect(popupMenu_->addAction(QStringLiteral("关于")), &QAction::triggered, this, &MainWindow::About);
    popupMenu_->addSeparator();
    connect(popupMenu_->addAction(QStringLiteral("历史记录…")), &QAction::triggered, this, [this] {
        if (actions_.showHistory) actions_.showHistory(*this);
    });
    connect(popupMenu_->addAction(QStringLiteral("设置…")), &QAction::triggered, this, [this] {
        if (actions_.showSettings) actions_.showSettings(*this);
    });
}

void MainWindow::Created() {
    if (actions_.applySkin) actions_.applySkin(19);
    MakeExportFolder();
    autoExport_->setCurrentIndex(0);
    // The handle is kept so that closeEvent can ask its thread to stop.
    if (actions_.versionCheck) versionCheck_ = actions_.versionCheck(*this);
}

void MainWindow::StartThread(const std::function<void(Controls&)>& routine) {
    // An empty routine starts nothing. Otherwise the routine gets this window as its Controls, on
    // a detached thread.
    if (routine) DetachedThreads::Start([this, routine] { routine(*this); });
}

// --- handlers --------------------------------------------------------------------------------

void MainWindow::StartClicked() {
    if (actions_.start) actions_.start(*this);
}

// Pause and Continue act only while more than one worker is listed; Stop also whenever a run is
// under way, so a stalled result page never holds a run the user wants to end.
void MainWindow::PauseClicked() {
    // The count is read on the window thread at the click; the action itself runs on its own
    // thread.
    if (RunState::Instance().WorkerCount() > 1) StartThread(actions_.pause);
}

void MainWindow::ContinueClicked() {
    if (RunState::Instance().WorkerCount() > 1) StartThread(actions_.resume);
}

void MainWindow::StopClicked() {
    // runUnderWay is optional; without it only the worker count decides.
    const bool underWay = actions_.runUnderWay && actions_.runUnderWay();
    if (underWay || RunState::Instance().WorkerCount() > 1) StartThread(actions_.stop);
}

void MainWindow::ClockTick() {
    // Each tick asks AdvanceRunClock for the clock panel's new text.
    panels_[layout::kClockPanel]->setText(ToQString(AdvanceRunClock(RunState::Instance())));
}

void MainWindow::ClearList() {
    const int rows = model_->rowCount();
    // An empty list gets a box and no question.
    if (rows == 0) {
        ShowMessage(Box("数据？ 数据呢？ 你想删除什么？！ "_t));
        return;
    }
    const MessageBoxSpec ask =
        Box("现已获取到数据：【"_t + IntToText(rows) + "】 条，请问你确认要删除吗？！"_t,
            "请问是否删除所有数据？"_t, BoxButtons::YesNo, BoxIcon::Exclamation);
    // Any answer but Yes, including a box closed unanswered, keeps the rows.
    if (ShowMessage(ask) != BoxAnswer::Yes) return;
    model_->Clear();
    ShowMessage(Box("删除成功！"_t));
}

void MainWindow::ContactAuthor() {
    platform::ShellOpen(TextToUtf8(AuthorChatLink()));
}

void MainWindow::About() {
    const MessageBoxSpec ask = Box(
        "这版本模版已经做好了，剩下就是继续增加数据，那么现在问题来了！\r\n\r\n只需等待我的好消息，你的支持是对我最大的鼓励，真心谢谢大家！！\r\nKelvaro By 2014-11-14"_t,
        "爱自己是最大的帮助！"_t, BoxButtons::YesNo, BoxIcon::Question, true);
    // Only Yes opens the profile address.
    if (ShowMessage(ask) == BoxAnswer::Yes) platform::ShellOpen(TextToUtf8(AuthorProfileUrl()));
}

void MainWindow::ShowPopupMenu(const QPoint& globalPointer) {
    // The menu opens 3 pixels right of and below the pointer.
    popupMenu_->popup(globalPointer + QPoint(3, 3));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // closed_ makes the shutdown steps run once, even if a close is asked for again.
    if (!closed_) {
        closed_ = true;
        // Same worker threshold as Pause and Continue; the stop starts on its own thread before
        // the box is shown.
        if (RunState::Instance().WorkerCount() > 1) {
            StartThread(actions_.stop);
            ShowMessage(Box("欢迎使用！"_t));
        }
        if (versionCheck_) versionCheck_->Control().RequestStop();
        if (actions_.detachSkin) actions_.detachSkin();
        CloseControls();
    }
    // The close is always accepted.
    event->accept();
}

void MainWindow::CloseOpenBoxes() {
    std::vector<QPointer<QWidget>> boxes;
    // Swapped out first, so deleting a box cannot change the list being walked, and openBoxes_
    // ends up empty.
    boxes.swap(openBoxes_);
    for (const QPointer<QWidget>& box : boxes)
        delete box.data();  // answers its waiting thread
}

// --- geometry --------------------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show fits the size.
    if (outerSizeFitted_) return;
    outerSizeFitted_ = true;
    // The window manager's frame is known only once the window is mapped.
    QTimer::singleShot(0, this, &MainWindow::FitOuterSize);
    // Tried again a quarter second later in case the frame is reported late; FitOuterSize returns
    // early when nothing has changed.
    QTimer::singleShot(250, this, &MainWindow::FitOuterSize);
}

void MainWindow::FitOuterSize() {
    // For example, a frame rectangle of 800x630 around a 790x600 client gives a 10x30 frame, which
    // is taken off kOuterSize.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = layout::kOuterSize - frame;
    if (client == defaultClientSize_) return;
    // Set before the resize, so the resizeEvent that the resize causes measures no growth and
    // keeps the list and the bar at their layout places.
    defaultClientSize_ = client;
    resize(client);
    move(layout::kWindowPosition);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceFollowingControls();
}

// The list and the status bar grow with the window beyond its default size.
void MainWindow::PlaceFollowingControls() {
    // Negative when the window is smaller than its default; the clamps below keep widths and
    // heights at 0 or more.
    const int wider = width() - defaultClientSize_.width();
    const int taller = height() - defaultClientSize_.height();
    const QRect list = layout::kList.rect;
    const QRect bar = layout::kStatusBar.rect;
    list_->setGeometry(list.x(), list.y(), std::max(0, list.width() + wider),
                       std::max(0, list.height() + taller));
    statusBar_->setGeometry(bar.x(), bar.y() + taller, std::max(0, bar.width() + wider), bar.height());
    // The number of list pixels hidden under the bar; for example, a list bottom of 500 and a bar
    // top of 480 give 21.
    list_->SetCoveredBottom(list_->geometry().bottom() - statusBar_->geometry().top() + 1);
}

void MainWindow::SetKeyword(const QString& keyword) {
    keyword_->setText(keyword);
}

QString MainWindow::PanelLabelText(int panel) const {
    // An index out of range gives empty text.
    return panel >= 0 && panel < static_cast<int>(panels_.size()) ? panels_[panel]->text() : QString();
}

// --- Controls --------------------------------------------------------------------------------

Text MainWindow::Caption() {
    // Each Controls getter passes the bridge its work together with a default result: empty text,
    // 0, or -1 for AppendRow.
    return bridge_->Run<Text>([this] { return ToText(windowTitle()); }, Text());
}

Text MainWindow::KeywordText() {
    return bridge_->Run<Text>([this] { return ToText(keyword_->text()); }, Text());
}

Text MainWindow::SelectedAutoExportItem() {
    return bridge_->Run<Text>([this] { return ToText(autoExport_->currentText()); }, Text());
}

int MainWindow::RowCount() {
    return bridge_->Run<int>([this] { return model_->rowCount(); }, 0);
}

int MainWindow::AppendRow() {
    return bridge_->Run<int>([this] { return model_->AppendRow(); }, -1);
}

void MainWindow::SetCell(int row, int column, const Text& text) {
    bridge_->Run([this, row, column, text] { model_->SetCell(row, column, text); });
}

void MainWindow::ScrollRowIntoView(int row) {
    bridge_->Run([this, row] { list_->ScrollRowIntoView(row); });
}

Text MainWindow::CellText(int row, int column) {
    return bridge_->Run<Text>([this, row, column] { return model_->Cell(row, column); }, Text());
}

void MainWindow::DeleteAllRows() {
    bridge_->Run([this] { model_->Clear(); });
}

void MainWindow::SetPanelText(int panel, const Text& text) {
    bridge_->Run([this, panel, text] {
        // The bounds check runs on the window thread, so a wrong panel index from a worker does
        // nothing.
        if (panel >= 0 && panel < static_cast<int>(panels_.size())) panels_[panel]->setText(ToQString(text));
    });
}

void MainWindow::SetClockPeriod(int milliseconds) {
    bridge_->Run([this, milliseconds] {
        // A period of zero or less stops the clock and clears the period.
        if (milliseconds <= 0) {
            clock_.stop();
            clockPeriod_ = 0;
        } else if (milliseconds != clockPeriod_ || !clock_.isActive()) {
            clockPeriod_ = milliseconds;
            clock_.start(milliseconds);
        }
    });
}

BoxAnswer MainWindow::ShowMessage(const MessageBoxSpec& box) {
    const BoxAnswer unanswered = MessageBoxes::Unanswered(box);
    // On the window thread the box is asked directly, or not shown at all once the bridge is no
    // longer alive.
    if (bridge_->OnWindowThread()) return bridge_->Alive() ? MessageBoxes::Ask(this, box) : unanswered;
    WindowBridge::Start<BoxAnswer> start = [this, box](WindowBridge::Finish<BoxAnswer> finish,
                                                       std::function<void()>& cancel) {
        // From another thread the box opens without blocking; finish carries the answer back to
        // the waiting caller.
        QPointer<QMessageBox> shown = MessageBoxes::Open(box, std::move(finish), this);
        if (!shown) return;
        // Boxes already closed have null pointers and are dropped before the new one is recorded.
        std::erase_if(openBoxes_, [](const QPointer<QWidget>& open) { return open.isNull(); });
        openBoxes_.emplace_back(shown.data());
        // When the bridge calls cancel, it deletes the box.
        cancel = [shown] { delete shown.data(); };
    };
    // Awaited with the caller's stop token, so the box a worker waits on closes when that worker
    // is stopped.
    return bridge_->Await<BoxAnswer>(std::move(start), unanswered, CallerStopToken());
}

void MainWindow::PumpMessages() {
    // Only the window thread's events are pumped; from any other thread this does nothing.
    if (bridge_->OnWindowThread()) QCoreApplication::processEvents();
}

std::optional<Text> MainWindow::ShowSaveDialog(const SaveDialogSpec& dialog) {
    const auto toText = [](const std::optional<QString>& path) {
        return path ? std::optional<Text>(ToText(*path)) : std::nullopt;
    };
    // Same split as ShowMessage: on the window thread the dialog is asked directly, otherwise it
    // is a tracked dialog that does not block. No path comes back from a cancelled dialog or once
    // the bridge is no longer alive.
    if (bridge_->OnWindowThread()) {
        return bridge_->Alive() ? toText(SaveDialogs::Ask(this, dialog)) : std::nullopt;
    }
    WindowBridge::Start<std::optional<Text>> start = [this, dialog, toText](
                                                         WindowBridge::Finish<std::optional<Text>> finish,
                                                         std::function<void()>& cancel) {
        QPointer<QFileDialog> shown = SaveDialogs::Open(
            dialog, [finish, toText](std::optional<QString> path) { finish(toText(path)); });
        if (!shown) return;
        std::erase_if(openBoxes_, [](const QPointer<QWidget>& open) { return open.isNull(); });
        openBoxes_.emplace_back(shown.data());
        cancel = [shown] { delete shown.data(); };
    };
    return bridge_->Await<std::optional<Text>>(std::move(start), std::nullopt, CallerStopToken());
}

}  // namespace tarvolin

/*
 * Builds the main window: a tree of the catalog's functions, grouped by the leading digits of
 * their codes, beside a tab widget. Each opened function gets a holder page, and the module's
 * showForm places its screen in that page. Activating a tree item calls open. A tab's close button
 * asks the screens inside to close, and a screen's destroyed signal removes its tab through
 * screenGone. closeEvent asks screens from the last tab to the first, while dropScreens, also run
 * by the destructor, deletes every tab without asking.
 */
#include "hostwindow.h"

#include "entry/catalogtable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// The menu groups, by the leading digits of the function codes.
QString groupOf(int code) {
    // Groups by decimal prefix; for example, 2040105 starts with 20401 and goes to the second
    // group. Any code matching none of the three prefixes falls into the last group.
    const QString c = QString::number(code);
    if (c.startsWith(QLatin1String("203"))) return QStringLiteral("收费与退费");
    if (c.startsWith(QLatin1String("20401"))) return QStringLiteral("查询");
    if (c.startsWith(QLatin1String("20402"))) return QStringLiteral("统计报表");
    return QStringLiteral("业务处理");
}

// Item data role that holds the function code. Group rows never set it, which is how openItem
// tells them apart.
constexpr int CodeRole = Qt::UserRole + 1;

}  // namespace

HostWindow::HostWindow(const Module& module, QStringList login, QWidget* parent)
    : QMainWindow(parent), module_(module), login_(std::move(login)) {
    setWindowTitle(QStringLiteral("营业前台 - zorvik-host"));
    auto* split = new QSplitter(this);
    functions_ = new QTreeWidget(split);
    functions_->setObjectName(QStringLiteral("functions"));
    functions_->setHeaderLabels({QStringLiteral("功能"), QStringLiteral("功能号")});
    QHash<QString, QTreeWidgetItem*> groups;
    for (const entry::CatalogEntry& e : entry::kCatalog) {
        const QString group = groupOf(e.code);
        // The reference into the hash means a group's row is created on its first catalog entry
        // and reused for every later entry.
        QTreeWidgetItem*& g = groups[group];
        if (!g) {
            g = new QTreeWidgetItem(functions_, {group});
            g->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(g, {QString::fromUtf8(e.caption), QString::number(e.code)});
        item->setData(0, CodeRole, e.code);
        item->setToolTip(0, QString::fromUtf8(e.caption));
    }
    functions_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(functions_, &QTreeWidget::itemActivated, this, &HostWindow::openItem);

    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("screens"));
    tabs_->setTabsClosable(true);
    connect(tabs_, &QTabWidget::tabCloseRequested, this, &HostWindow::closeTab);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 900});
    setCentralWidget(split);
    statusBar()->showMessage(QStringLiteral("模块 %1").arg(module_.fileName()));
    resize(1200, 800);
}

HostWindow::~HostWindow() { dropScreens(); }

QWidget* HostWindow::open(const QString& code, const QStringList& login, QString* error) {
    // The host control: a tab's page, sized before the module reads its height.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("host%1").arg(code));
    const int index = tabs_->addTab(holder, code);
    tabs_->setCurrentIndex(index);
    // Flushes pending layout requests, so the new page already has its tab size when showForm
    // runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QString failure;
    QWidget* screen = module_.showForm(holder, code, &login, &failure);
    if (error) *error = failure;
    // On failure the tab and holder are removed at once. When the module gave an error text, it
    // appears in a message box; with no text, only a five-second status message says the code is
    // not in the module. Nothing is shown when the window is not interactive.
    if (!screen) {
        tabs_->removeTab(tabs_->indexOf(holder));
        delete holder;
        if (!failure.isEmpty() && interactive_)
            QMessageBox::critical(this, QStringLiteral("系统提示"), failure);
        else if (interactive_)
            statusBar()->showMessage(QStringLiteral("功能号 %1 不在本模块中").arg(code), 5000);
        return nullptr;
    }
    tabs_->setTabText(tabs_->indexOf(holder), screen->windowTitle().isEmpty() ? code : screen->windowTitle());
    tabs_->setTabToolTip(tabs_->indexOf(holder), code);
    // The QPointer turns null once the holder is deleted. The lambda then skips it, and it also
    // skips a holder whose tab has already been removed.
    QPointer<QWidget> guard(holder);
    connect(screen, &QObject::destroyed, this, [this, guard] {
        // A screen that closed itself: its tab goes too (a tab already taken away is not).
        if (guard && tabs_->indexOf(guard) >= 0) screenGone(guard);
    });
    screen->show();
    return screen;
}

void HostWindow::openItem(QTreeWidgetItem* item) {
    const QVariant code = item->data(0, CodeRole);
    if (!code.isValid()) return;
    QString error;
    // Goes through the inline overload, so the window's own login_ values are used.
    open(QString::number(code.toInt()), &error);
}

void HostWindow::closeScreen(QWidget* screen) {
    if (screen) screen->close();
}

// A tab with no direct child widgets is removed and its holder deleted later. Otherwise each
// screen is only asked to close; the tab goes later through screenGone, and a screen that refuses
// keeps its tab.
void HostWindow::closeTab(int index) {
    QWidget* holder = tabs_->widget(index);
    const QList<QWidget*> screens = holder ? holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>{};
    if (screens.isEmpty()) {
        tabs_->removeTab(index);
        if (holder) holder->deleteLater();
        return;
    }
    for (QWidget* s : screens) closeScreen(s);
}

// Walks from the last tab to the first. At the first screen that refuses, its tab is selected and
// the event ignored; screens already closed stay closed.
void HostWindow::closeEvent(QCloseEvent* event) {
    for (int i = tabs_->count() - 1; i >= 0; --i)
        for (QWidget* screen : tabs_->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!screen->close()) {
                tabs_->setCurrentIndex(i);
                event->ignore();
                return;
            }
    event->accept();
}

void HostWindow::screenGone(QWidget* holder) {
    const int index = tabs_->indexOf(holder);
    if (index >= 0) tabs_->removeTab(index);
    // deleteLater defers the deletion to the event loop, so the holder outlives the
    // destroyed-signal handler that called this.
    holder->deleteLater();
}

void HostWindow::dropScreens() {
    while (tabs_->count() > 0) {
        QWidget* holder = tabs_->widget(0);
        tabs_->removeTab(0);
        // The tab is removed before the holder is deleted, and deleting the holder also deletes
        // the screen inside it.
        delete holder;  // and the screen in it
    }
}

/*
 * Builds a query screen with a conditions box, query, list and close buttons, and a list view over
 * a ListModel. A query click resets the headers to the fixed columns and asks the member for its
 * select. The member's read() fills table_, and showTable() turns the cross-table into rows with a
 * pinned sums row. showEvent runs FormShow() once; it creates the column chooser and attaches the
 * sorter, and closeEvent removes the sorter again. The list click hands the model's captions to
 * the chooser, checks the workbook limits and fills the print-data window. selectRows and
 * readCross are the static select helpers at PUBAddr.
 */
#include "listquery.h"

#include "controls/tsortlv.h"
#include "gateway/context.h"
#include "listmodel.h"
#include "gateway/tgloble.h"
#include "tfrmcolumnchooser.h"
#include "tfrmprintdata.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"
#include "ui/workbook.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

namespace reports {

namespace {

constexpr int kItemColumnWidth = 120;
// Used both as the caption of the last column and as the label in column 0 of the sums row.
const QString kTotal = QStringLiteral("合计");

}  // namespace

ListQuery::ListQuery(const QString& caption, const QStringList& fixedColumns, QWidget* parent)
    : QWidget(parent), fixed_(fixedColumns) {
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    box_ = new QGroupBox(QStringLiteral("查询条件"), this);
    box_->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(box_);
    auto* boxLayout = new QVBoxLayout(box_);
    grid_ = new QGridLayout;
    boxLayout->addLayout(grid_);

    auto* buttons = new QHBoxLayout;
    boxLayout->addLayout(buttons);
    buttons->addStretch();
    // The object names set here are how members find the buttons again; ListScreen looks up
    // "BitBtnquery" by name to rewire it.
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, box_);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* query = button("BitBtnquery", QStringLiteral("查询(&Q)"));
    QPushButton* print = button("BitBtnprint", QStringLiteral("列表(&P)"));
    QPushButton* close = button("BitBtnclose", QStringLiteral("关闭(&X)"));

    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model gets the fixed headers before any data, so an empty list still shows its column
    // captions.
    model_ = new ListModel(ListView1);
    model_->setHeaders(fixed_);
    ListView1->setModel(model_);
    outer->addWidget(ListView1, 1);

    // The lambda calls BitBtnqueryClick virtually, so a member's override runs even through this
    // base connection.
    connect(query, &QPushButton::clicked, this, [this] { BitBtnqueryClick(); });
    connect(print, &QPushButton::clicked, this, &ListQuery::BitBtnprintClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

ListQuery::~ListQuery() = default;

void ListQuery::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent also fires when the window is shown again, for example after being restored;
    // shown_ makes FormShow run only on the first show.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void ListQuery::FormShow() {
    // The chooser is made once and kept; the sorter attaches to the screen's list views.
    chooser_ = new TfrmColumnChooser(this);
    sorter_ = new controls::TSortLV(this);
    sorter_->setDecimalNumbers(ListView1);  // amounts sort by value
}

void ListQuery::closeEvent(QCloseEvent* event) {
    // After a close, sorter() returns null until the object is destroyed; a later show does not
    // recreate the sorter because shown_ stays set.
    delete sorter_;
    sorter_ = nullptr;
    QWidget::closeEvent(event);
}

void ListQuery::info(const QString& text) {
    ui::dialogs().message(this, QStringLiteral("系统提示"), text, ui::Icon::Information);
}

// Returns an empty list both when the select fails to open and when it yields no rows; the
// connection is closed and dropped in either case.
QList<QStringList> ListQuery::selectRows(const QString& sql) {
    QList<QStringList> rows;
    TGloble::TTdeCon q;
    q.setAutoConnect(false);
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    q.setSql(sql);
    q.Open();
    if (q.Active() && q.RecordCount() > 0) {
        // The number of columns is taken from the result's field names, so each row carries every
        // selected column in select order.
        const int n = int(q.Names().size());
        q.First();
        while (!q.Eof()) {
            QStringList row;
            for (int c = 0; c < n; ++c) row << q.FieldByIndex(c);
            rows << row;
            q.Next();
        }
    }
    q.Close();
    q.Disconnect();
    return rows;
}

int ListQuery::readCross(const QString& sql, CrossTable& table, const QStringList& keyColumns,
                         const QStringList& textColumns, const QString& columnKey, const QString& amount) {
    TGloble::TTdeCon q;
    q.setAutoConnect(false);
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    q.setSql(sql);
    q.Open();
    // -1 marks a failed select, as opposed to 0 for a select that ran but returned nothing;
    // BitBtnqueryClick treats both as no result.
    int count = -1;
    if (q.Active()) {
        count = std::max(0, q.RecordCount());
        // Column positions by name, once.
        auto indexOf = [&](const QString& name) {
            // An empty name gives -1; the text lambda turns -1 into an empty text, so optional
            // text columns can be left blank.
            if (name.isEmpty()) return -1;
            const auto& names = q.Names();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
            throw TGloble::Error(name + QStringLiteral("不存在!"));
        };
        std::vector<int> keys, texts;
        for (const QString& k : keyColumns) keys.push_back(indexOf(k));
        for (const QString& t : textColumns) texts.push_back(indexOf(t));
        const int col = indexOf(columnKey), amt = indexOf(amount);
        if (count > 0) {
            q.First();
            QString key;
            while (!q.Eof()) {
                key = q.FieldByIndex(keys[0]);
                // Joining with the unit separator 0x1f keeps key ("1","23") apart from ("12","3"),
                // which plain concatenation would merge into "123".
                for (std::size_t i = 1; i < keys.size(); ++i) key += QChar(0x1f) + q.FieldByIndex(keys[i]);
                // The row texts are passed as a callable that reads the current record, so they
                // reflect the record the cursor is on when it is called.
                table.addLazy(
                    key,
                    [&] {
                        QStringList t;
                        t.reserve(qsizetype(texts.size()));
                        for (int i : texts) t << (i < 0 ? QString() : q.FieldByIndex(i));
                        return t;
                    },
                    q.FieldByIndex(col), q.FieldByIndex(amt));
                q.Next();
            }
        }
    }
    q.Close();
    q.Disconnect();
    return count;
}

void ListQuery::BitBtnqueryClick() {
    // The item and total columns of the previous run go.
    model_->setHeaders(fixed_);
    table_.clear();
    const QString sql = query();
    // An empty select means the member found an incomplete condition and has already told the
    // user, so no further message is shown.
    if (sql.isEmpty()) return;
    ui::BusyCursor busy;
    const int n = read(sql, table_);
    // n covers a failed select (-1) and an empty result (0); an empty table with rows also counts
    // as no result.
    if (n <= 0 || table_.empty()) {
        table_.clear();
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("没有符合的结果返回"), ui::Icon::None);
        return;
    }
    showTable();
}

void ListQuery::showTable() {
    const int fixedCount = int(fixed_.size());
    const QStringList& columns = table_.columns();
    const int itemCount = int(columns.size());
    // Example: fixed 序号 and 用户 plus items A and B gives captions 序号, 用户, A, B, 合计; fixedCount 2
    // and itemCount 2 put 合计 at index 4.
    const int total = fixedCount + itemCount;  // the "合计" column
    QStringList captions = fixed_;
    captions << columns << kTotal;

    std::vector<QStringList> rows;
    rows.reserve(table_.rows().size() + 1);
    int number = 0;
    for (const CrossTable::Row& row : table_.rows()) {
        QStringList cells;
        cells.reserve(total + 1);
        cells << QString::number(++number);
        // Column 0 holds the running number, so only fixedCount-1 texts fill the remaining fixed
        // columns; a row with fewer texts gets blanks.
        for (int i = 0; i < fixedCount - 1; ++i) cells << (i < row.texts.size() ? row.texts[i] : QString());
        for (const auto& amount : row.cells) cells << CrossTable::text(amount);
        cells << row.total.text();
        rows.push_back(std::move(cells));
    }
    QStringList sums;
    sums.reserve(total + 1);
    sums << kTotal;
    // The sums row leaves the descriptive fixed columns empty and sums only the item columns and
    // the grand total.
    for (int i = 1; i < fixedCount; ++i) sums << QString();
    for (int c = 0; c < itemCount; ++c) sums << table_.columnTotal(c).text();
    sums << table_.grandTotal().text();
    rows.push_back(std::move(sums));  // stays under the rows

    // One pinned row keeps the sums at the bottom under any sort; widths start at fixedCount,
    // which covers the item columns and 合计.
    showRows(captions, std::move(rows), 1, fixedCount);
}

void ListQuery::showRows(const QStringList& captions, std::vector<QStringList> rows, int pinnedCount, int widthFrom) {
    model_->setHeaders(captions);
    model_->setRows(std::move(rows), pinnedCount);
    // A negative widthFrom, the default, keeps the view's current column widths.
    if (widthFrom >= 0)
        for (int c = widthFrom; c < int(captions.size()); ++c) ListView1->setColumnWidth(c, kItemColumnWidth);
}

void ListQuery::BitBtnprintClick() {
    if (model_->rowCount() == 0) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("没有可供列表的数据"), ui::Icon::Information);
        return;
    }
    // The chooser is made here as well, in case the list is printed before FormShow has run.
    if (!chooser_) chooser_ = new TfrmColumnChooser(this);
    QStringList fixed, optional;
    QSet<QString> numeric;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString caption = model_->headers().value(c);
        // Columns at positions of the fixed captions are offered as fixed; item columns and 合计 are
        // optional and written as numbers.
        if (c < fixed_.size()) {
            fixed << caption;
        } else {
            optional << caption;
            numeric.insert(caption);
        }
    }
    // The first fixed caption is the running-number column, which is also written as a number.
    numeric.insert(fixed_.value(0));  // the running number
    for (const QString& c : numericColumns()) numeric.insert(c);
    chooser_->setup(objectName(), ListView1->objectName(), fixed, optional, ListView1);
    if (chooser_->exec() != QDialog::Accepted) return;
    const QStringList chosen = chooser_->chosen();
    const int rows = model_->rowCount();
    // Both limits are checked after the user has chosen, so the message reports the actual number
    // of chosen columns.
    if (chosen.size() > ui::Workbook::MaxCols) {
        info(QStringLiteral("输出列共%1列，超过打印数据窗口最多可容纳的%2列，请减少输出列").arg(chosen.size()).arg(ui::Workbook::MaxCols));
        return;
    }
    // The sheet's data starts at kFirstDataRow, so the rows that fit are MaxRows minus that
    // offset, which is the number reported to the user.
    if (rows + TfrmPrintData::kFirstDataRow > ui::Workbook::MaxRows) {
        info(QStringLiteral("列表共%1行，超过打印数据窗口最多可容纳的%2行，请缩小查询范围")
                 .arg(rows)
                 .arg(ui::Workbook::MaxRows - TfrmPrintData::kFirstDataRow));
        return;
    }
    TfrmPrintData window(this);
    try {
        // fill can still throw if a sheet cannot hold the data; the window is then not shown.
        window.fill(model_, chosen, windowTitle(), numeric);
    } catch (const ui::WorkbookError& e) {
        // More columns or rows than a sheet holds.
        ui::dialogs().message(this, QStringLiteral("系统提示"), e.text(), ui::Icon::Error);
        return;
    }
    window.exec();
}

}  // namespace reports

/*
 * Builds the attribute-string dialog and keeps its string in step with the check boxes. Load fills
 * the list from TSM_ATTRDEFINE and ticks each row from the given string. Rebuild writes every
 * row's tick into current_ at the row's serial position through WithFlag, and OK copies current_
 * into result_. The loading_ flag keeps the check-state changes that Load itself makes from
 * rebuilding the string while rows are still being added.
 */
#include "tfrmgetattr.h"

#include "common/query_p.h"
#include "common/sqlquote.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace controls {

TFrmGetAttr::TFrmGetAttr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmGetAttr"));
    setWindowTitle(QStringLiteral("获取属性串"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("LVAttr"));
    list_->setHeaderLabels({QStringLiteral("属性名称"), QStringLiteral("序号"), QStringLiteral("类型"),
                            QStringLiteral("含义"), QStringLiteral("缺省值")});
    list_->setRootIsDecorated(false);
    list_->header()->resizeSection(0, 140);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("回返的属性串为:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    shown_ = new QLineEdit(this);
    shown_->setObjectName(QStringLiteral("EdtAttr"));
    shown_->setReadOnly(true);
    row->addWidget(label);
    row->addWidget(shown_, 1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    resize(520, 320);

    // Every tick or untick rebuilds the string at once, so the line edit shows it as the operator
    // works.
    connect(list_, &QTreeWidget::itemChanged, this, [this] { Rebuild(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        Rebuild();
        // Rebuilding first makes the result match the ticks even when no change signal came.
        result_ = current_;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmGetAttr::WithFlag(QString text, int serial, bool on) {
    // A serial of 0 or less leaves the text as it is. Example: "10" with serial 4 and on becomes
    // "1000" after filling, then "1001".
    if (serial < 1) return text;
    if (text.size() < serial) text += QString(serial - text.size(), QLatin1Char('0'));
    text[serial - 1] = on ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

void TFrmGetAttr::Load(const QString& attrType, const QString& attrString) {
    const QString type = attrType.isEmpty() ? QStringLiteral("02") : attrType;
    loading_ = true;
    list_->clear();
    current_ = attrString;
    const common::detail::Rows rows = common::detail::ReadRows(
        QStringLiteral(" SELECT ATTR_NAME, ATTR_SERIAL, ATTR_TYPE, DEFAULT_MEAN, DEFAULT_VALUE FROM TSM_ATTRDEFINE ") +
        QStringLiteral(" WHERE  ATTR_TYPE=") + common::SqlText(type) + QStringLiteral(" ORDER BY  ATTR_SERIAL"));
    for (const QStringList& r : rows.rows) {
        auto* item = new QTreeWidgetItem(list_, r);
        const int serial = r.value(1).toInt();
        // Positions past the end of the string, and serials below 1, start unticked.
        const bool on = serial >= 1 && serial <= attrString.size() && attrString.at(serial - 1) == QLatin1Char('1');
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    loading_ = false;
    shown_->setText(current_);
}

void TFrmGetAttr::Rebuild() {
    if (loading_) return;
    // Starting from current_ keeps the characters at positions that no listed attribute owns.
    QString text = current_;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        text = WithFlag(text, item->text(1).toInt(), item->checkState(0) == Qt::Checked);
    }
    current_ = text;
    shown_->setText(current_);
}

}  // namespace controls

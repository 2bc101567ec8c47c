/*
 * Shows a read-only view of one agreement. The constructor wires the close button, a
 * maximise/restore menu and a double-click on GroupBox1, and in the non-modal modes places the
 * dialog near the host window's top right. The first show runs FormShow, which fills the fields
 * from two database reads keyed by the trimmed agreement id. Closing depends on closing_: only
 * ButCloseClick sets it, so closeEvent and reject refuse every other close.
 */
#include "tfrmacceptportinfo.h"

#include "ui_tfrmacceptportinfo.h"

#include "common/query_p.h"
#include "common/sqlquote.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

TfrmAcceptPortInfo::TfrmAcceptPortInfo(const QString& agreementId, const QString& mode, QWidget* parent,
                                       const QRect& hostRect)
    : QDialog(parent), ProtId(agreementId), Mode(mode), ui(std::make_unique<Ui::TfrmAcceptPortInfo>()),
      hostRect_(hostRect) {
    ui->setupUi(this);
    // Mode "2" is the only modal mode. The close button shows for "0" and "2" and stays hidden for
    // "1", so a mode "1" box has no way to close itself here.
    const bool modal = Mode == QLatin1String("2");
    ui->ButClose->setVisible(Mode == QLatin1String("0") || modal);
    connect(ui->ButClose, &QPushButton::clicked, this, &TfrmAcceptPortInfo::ButCloseClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* maximise = PopupMenu1->addAction(QStringLiteral("最大化"));
    maximise->setObjectName(QStringLiteral("N1"));
    QAction* restore = PopupMenu1->addAction(QStringLiteral("还原"));
    restore->setObjectName(QStringLiteral("N2"));
    connect(maximise, &QAction::triggered, this, &TfrmAcceptPortInfo::N1Click);
    connect(restore, &QAction::triggered, this, &TfrmAcceptPortInfo::N2Click);
    ui->GroupBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the clicked point, mapped from GroupBox1 to screen coordinates.
    connect(ui->GroupBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ui->GroupBox1->mapToGlobal(at)); });
    // The filter lets eventFilter turn a double-click on the group box into a maximise/restore
    // toggle.
    ui->GroupBox1->installEventFilter(this);

    if (!modal) {
        // A small box at the top right of the host window; it frees itself when closed.
        setAttribute(Qt::WA_DeleteOnClose);
        // This keeps the layout's minimum size from overriding the 50 by 50 geometry set below.
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
        QRect host = hostRect_;
        if (host.isEmpty() && parent) host = parent->window()->frameGeometry();
        if (host.isEmpty() && QGuiApplication::primaryScreen())
            host = QGuiApplication::primaryScreen()->availableGeometry();
        // Example: a host whose right edge is x = 1279 and whose top is y = 100 puts the box at x
        // = 930, y = 62, sized 50 by 50.
        setGeometry(host.right() + 1 - 350, host.top() - 38, 50, 50);
    }
}

TfrmAcceptPortInfo::~TfrmAcceptPortInfo() = default;

void TfrmAcceptPortInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ limits FormShow to the first show, so showing the dialog again after a restore does
    // not reread the database.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmAcceptPortInfo::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // The close is ignored unless ButCloseClick set closing_, so the window's own close
        // command leaves the dialog open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmAcceptPortInfo::reject() {
    // Esc calls reject, and it is swallowed unless closing_ is set.
    if (closing_) QDialog::reject();
}

bool TfrmAcceptPortInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->GroupBox1 && event->type() == QEvent::MouseButtonDblClick) {
        if (isMaximized())
            N2Click();
        else
            N1Click();
        // The double-click is consumed and toggles between maximised and normal.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAcceptPortInfo::FormShow() {
    using common::SqlText;
    const QString id = ProtId.trimmed();
    ui->EdtProtId->setText(id);
    const common::detail::Rows info = common::detail::ReadRows(
        QStringLiteral("select b.PORT_OBJNAME,a.PROT_FILE_NO,to_char(a.BEG_DATE,'yyyy-mm-dd'),"
                       "to_char(a.END_DATE,'yyyy-mm-dd'),b.PROT_SIGNAME,b.PROT_SIGPHONE,") +
        QStringLiteral(" b.IMP_CUSTNAME,b.IMP_CUSTPHONE,a.NOTE,a.PORT_CONTENT,a.FAVOUR_CONTENT,a.LIMIT_CONTENT,"
                       "to_char(a.SEQ) ") +
        QStringLiteral(" from tpm_newport a,tpm_portobj b where b.PROT_ID=a.prot_id and b.OBJECT_ID=a.OBJECT_ID "
                       "and a.prot_id=") +
        SqlText(id) + QStringLiteral(" "));
    // With no matching agreement the row is empty, and row.value then yields an empty string for
    // every field.
    const QStringList row = info.rows.isEmpty() ? QStringList() : info.rows.first();
    QLineEdit* const fields[] = {ui->EdtObjName, ui->EdtFileNo,   ui->EdtBegDate,    ui->EdtEndDate, ui->EdtSigName,
                                 ui->EdtSigPhone, ui->EdtCustName, ui->EdtCustPhone, ui->EdtNote};
    // column walks the select list in order. The nine line edits take columns 0 to 8 and the three
    // memos take 9 to 11. The thirteenth column, SEQ, is not shown.
    int column = 0;
    for (QLineEdit* field : fields) field->setText(row.value(column++));
    ui->MemoPortContent->setPlainText(row.value(column++));
    ui->MemoFavourContent->setPlainText(row.value(column++));
    ui->MemoLimitContent->setPlainText(row.value(column++));

    const common::detail::Rows accepted = common::detail::ReadRows(
        QStringLiteral("SELECT DISTINCT TO_CHAR(a.PRODUCT_ID),TO_CHAR(a.ACTION_TYPE_ID),b.ACTION_TYPE_NAME,"
                       "c.product_name,COUNT(a.ework_id) FROM tbm_oper_list a,") +
        QStringLiteral(" tpm_action_type b,tpm_product c WHERE a.PROTOCOL_ID=") + SqlText(id) +
        QStringLiteral(" AND b.action_type_id=a.action_type_id AND c.product_id=a.product_id ") +
        QStringLiteral(" GROUP BY TO_CHAR(a.PRODUCT_ID),TO_CHAR(a.ACTION_TYPE_ID),b.ACTION_TYPE_NAME,c.product_name "));
    QString business;
    // Each group appends action name, product name and count, then "部" and two blanks. For
    // example, a row holding A, B and 3 appends "AB3部  ".
    for (const QStringList& r : accepted.rows)
        business += r.value(2) + r.value(3) + r.value(4) + QStringLiteral("部  ");
    ui->EdtAccepted->setText(business);
}

void TfrmAcceptPortInfo::ButCloseClick() {
    // closing_ must be set first, or the reject or close below would be refused.
    closing_ = true;
    // In mode "2" the modal caller gets Rejected. The other modes close, and there
    // WA_DeleteOnClose also deletes the dialog.
    if (Mode == QLatin1String("2"))
        reject();
    else
        close();
}

void TfrmAcceptPortInfo::N1Click() { showMaximized(); }
void TfrmAcceptPortInfo::N2Click() { showNormal(); }

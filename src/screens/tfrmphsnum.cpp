/*
 * Looks a PHS handset up in trm_all_phsnum from whichever of the three boxes got Enter, then fills
 * all three boxes and the state from one chosen row. Each key handler builds a query keyed on its
 * own box and passes it to lookup. lookup reads every row, lets screens::LookupRowIndex choose one
 * from the rows' num_line_state values alone, and writes that row back. State names come from para
 * 285, which FormShow loads into states_ on the first show only.
 */
#include "tfrmphsnum.h"

#include "numberrules.h"
#include "ui_tfrmphsnum.h"

#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"

using common::SqlText;

TFrmPhsNum::TFrmPhsNum(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmPhsNum>()) {
    ui->setupUi(this);
    // Enter in a box runs the lookup for that box only.
    connect(ui->EdtNum, &QLineEdit::returnPressed, this, &TFrmPhsNum::EdtNumKeyPress);
    connect(ui->EdtPhsNum, &QLineEdit::returnPressed, this, &TFrmPhsNum::EdtPhsNumKeyPress);
    connect(ui->EdtAccid, &QLineEdit::returnPressed, this, &TFrmPhsNum::EdtAccidKeyPress);
    connect(ui->BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TFrmPhsNum::~TFrmPhsNum() = default;

void TFrmPhsNum::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ keeps FormShow to the first show, so states_ is loaded once.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmPhsNum::FormShow() {
    common::FillNameValueList(states_, QStringLiteral("value_id"), QStringLiteral("value"),
                              QStringLiteral(" where para_id='285'"), QStringLiteral("tsm_para_value"));
}

void TFrmPhsNum::EdtNumKeyPress() {
    // Only this lookup is limited to the login city's bureau; the body-code and card lookups
    // search every bureau.
    lookup(QStringLiteral("select num,num_line_state,iccid,phs_num from trm_all_phsnum where phs_num = ") +
           SqlText(ui->EdtNum->text().trimmed()) + QStringLiteral(" and bureau_id=") +
           SqlText(TGloble::login().cityid));
}

void TFrmPhsNum::EdtPhsNumKeyPress() {
    // EdtPhsNum is matched against the num column, and lookup puts num back into EdtPhsNum and
    // phs_num into EdtNum.
    lookup(QStringLiteral("select phs_num,num_line_state,iccid,num from trm_all_phsnum where num = ") +
           SqlText(ui->EdtPhsNum->text().trimmed()));
}

void TFrmPhsNum::EdtAccidKeyPress() {
    lookup(QStringLiteral("select num,num_line_state,iccid,phs_num from trm_all_phsnum where iccid = ") +
           SqlText(ui->EdtAccid->text().trimmed()));
}

void TFrmPhsNum::lookup(const QString& sql) {
    TGloble::TTdeCon q;
    q.setAutoConnect(false);
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    q.setSql(sql);
    q.Open();
    // A failed open or an empty result leaves the boxes as typed, with no message.
    if (!q.Active() || q.RecordCount() <= 0) return;
    struct Row {
        QString num, phsNum, iccid, state;
    };
    QList<Row> rows;
    QStringList states;
    q.First();
    // Rows are addressed as 1..RecordCount through setCur.
    for (int i = 0; i < q.RecordCount(); ++i) {
        q.setCur(i + 1);
        rows << Row{q.FieldByName(QStringLiteral("num")), q.FieldByName(QStringLiteral("phs_num")),
                    q.FieldByName(QStringLiteral("iccid")), q.FieldByName(QStringLiteral("num_line_state"))};
        // states is built in the same order as rows, so the index LookupRowIndex returns points
        // straight into rows.
        states << rows.last().state;
    }
    const Row& r = rows[screens::LookupRowIndex(states)];
    ui->EdtNum->setText(r.phsNum);
    ui->EdtPhsNum->setText(r.num);
    ui->EdtAccid->setText(r.iccid);
    // The state code is shown by its para-285 name from states_.
    ui->Edtstate->setText(common::NameValue(states_, r.state));
}

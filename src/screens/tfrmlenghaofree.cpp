/*
 * Releases a disconnected number of the login city. Pressing Enter in the number box reads how
 * many days the number has been disconnected into the cold-date box. The release button then sends
 * the number, the city, the code "05" and the staff id to MRM_02_0029, asking for confirmation
 * first when ColdReleaseNeedsConfirm says so for that day count. After a failed lookup or a
 * successful release, reset() empties the number box and puts the count back to "0".
 */
#include "tfrmlenghaofree.h"

#include "numberrules.h"
#include "ui_tfrmlenghaofree.h"

#include "common/query_p.h"
#include "common/sqlquote.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"

using common::SqlText;

TFrmLengHaoFree::TFrmLengHaoFree(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmLengHaoFree>()) {
    ui->setupUi(this);
    connect(ui->EdtNum, &QLineEdit::returnPressed, this, &TFrmLengHaoFree::EdtNumKeyPress);
    connect(ui->BitBtnFree, &QPushButton::clicked, this, &TFrmLengHaoFree::BitBtnFreeClick);
    connect(ui->BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TFrmLengHaoFree::~TFrmLengHaoFree() = default;

void TFrmLengHaoFree::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ makes FormShow run on the first show only; later shows after a hide leave the focus
    // where it was.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmLengHaoFree::FormShow() { ui->EdtNum->setFocus(); }

// Putting the day count back to "0" stops the next release from deciding on the previous number's
// count.
void TFrmLengHaoFree::reset() {
    ui->EdtNum->clear();
    ui->EdtColdDate->setText(QStringLiteral("0"));
    ui->EdtNum->setFocus();
}

void TFrmLengHaoFree::EdtNumKeyPress() {
    const QString num = ui->EdtNum->text().trimmed();
    // The day count is today minus the removal date plus one, truncated to whole days, so a number
    // removed yesterday gives 2 and a null REM_DATE gives 0. Only a number of the login city in
    // line state '04' returns a row.
    const common::detail::Rows rows = common::detail::ReadRows(
        QStringLiteral("SELECT nvl(TRUNC((TRUNC(sysdate,'dd') - TRUNC(REM_DATE,'dd'))+1,0),0) FROM TRM_ALL_NUMBER "
                       "WHERE NUM = ") +
        SqlText(num) + QStringLiteral(" AND BUREAU_ID = ") + SqlText(TGloble::login().cityid) +
        QStringLiteral(" AND NUM_LINE_STATE = '04'"));
    if (rows.ok && !rows.rows.isEmpty()) {
        ui->EdtColdDate->setText(rows.rows.first().value(0));
        return;
    }
    // A failed query and a number outside state '04' both end here with the same warning.
    ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("输入号码不为拆机状态！"), ui::Icon::Warning);
    reset();
}

void TFrmLengHaoFree::BitBtnFreeClick() {
    const QString title = QStringLiteral("系统提示");
    const QString num = ui->EdtNum->text().trimmed();
    if (num.isEmpty()) {
        ui::dialogs().message(this, title, QStringLiteral("请输入冷号信息！"), ui::Icon::Warning);
        ui->EdtNum->setFocus();
        return;
    }
    // The decision reads only the cold-date box, which holds the count from the last Enter, or 0
    // after reset; a non-numeric text converts to 0.
    if (screens::ColdReleaseNeedsConfirm(ui->EdtColdDate->text().trimmed().toInt()) &&
        ui::dialogs().message(this, title, QStringLiteral("输入号码未到冷号释放期180天，请确认是否释放改号码？"),
                              ui::Icon::Question, ui::Buttons::YesNo) != ui::Button::Yes) {
        ui->EdtNum->setFocus();
        return;
    }
    const TGloble::LoginContext& login = TGloble::login();
    // The service reads its input from fields 1 to 4 in this order: number, city, the fixed code
    // "05", and staff id.
    TGloble::PutField(1, num);
    TGloble::PutField(2, login.cityid);
    TGloble::PutField(3, QStringLiteral("05"));
    TGloble::PutField(4, login.StaffId);
    // When the call returns false, the form is left as it is, so the same number can be released
    // again.
    if (!TGloble::CallNamedService(TGloble::addresses().TRMAddr, this, QStringLiteral("MRM_02_0029"), 1048576, -1))
        return;
    ui::dialogs().message(this, title, QStringLiteral("释放冷号号码成功！"), ui::Icon::Information);
    reset();
}

/*
 * Looks up an accepted order in the acceptance history by its order id and shows the number,
 * customer, product, site, staff, bound phone, handset type, completion state and print count. It
 * refuses orders that carry no favour-purchase choice. Printing is allowed only to the staff
 * member who accepted the order. It first records the print through MBM_04_0035 in a TBMAddr
 * transaction and shows the returned count, then lays out the agreement. agreement_ and
 * acceptStaff_ are set only by a query that succeeds and are cleared at the start of every query,
 * so a failed query leaves nothing to print.
 */
#include "tfrmphsfavourbuyprint.h"

#include "ui_tfrmphsfavourbuyprint.h"

#include "atmi/atmi.h"
#include "common/printout.h"
#include "common/query_p.h"
#include "common/sqlquote.h"
#include "fml/fields.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"
#include "ui/dialogs.h"
#include "ui/printing.h"

using common::SqlText;
using common::detail::ReadRows;

TfrmPhsFavourBuyPrint::TfrmPhsFavourBuyPrint(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmPhsFavourBuyPrint>()) {
    ui->setupUi(this);
    connect(ui->BitBtnQuery, &QPushButton::clicked, this, &TfrmPhsFavourBuyPrint::BitBtnQueryClick);
    // Pressing Enter in the order box runs the same query as the button.
    connect(ui->EdtEworkId, &QLineEdit::returnPressed, this, &TfrmPhsFavourBuyPrint::BitBtnQueryClick);
    connect(ui->BitBtnPrint, &QPushButton::clicked, this, &TfrmPhsFavourBuyPrint::BitBtnPrintClick);
    connect(ui->BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmPhsFavourBuyPrint::~TfrmPhsFavourBuyPrint() = default;

void TfrmPhsFavourBuyPrint::info(const QString& text) {
    ui::dialogs().message(this, QStringLiteral("提示信息"), text, ui::Icon::Information);
}

void TfrmPhsFavourBuyPrint::clearShown() {
    // With agreement_ empty, BitBtnPrintClick refuses to print until a query succeeds.
    agreement_.reset();
    acceptStaff_.clear();
    for (QLineEdit* e : {ui->EdtSelNum, ui->EdtUserName, ui->EdtProduct, ui->EdtAcceptDate, ui->EdtSiteName,
                         ui->EdtStaffName, ui->EdtBindNum, ui->EdtHandsetType, ui->EdtComplete, ui->EdtPrintCount})
        e->clear();
}

void TfrmPhsFavourBuyPrint::BitBtnQueryClick() {
    clearShown();
    const QString order = ui->EdtEworkId->text().trimmed();
    if (order.isEmpty()) return info(QStringLiteral("请输入定单号后再查询！"));
    // The head row is read by position. Column 0 is the order, 1 the number, 3 the staff id, 4 the
    // accept time, 5 the user name, 6 the product id, 7 the completion flag, 8 the city, 9 to 11
    // the product, site and staff names, and 12 to 14 the accept year, month and day. The column
    // order in the SELECT must stay in step with these indexes.
    const auto head = ReadRows(
        QStringLiteral("SELECT a.ework_id, a.sel_num, a.site_id, a.staff_id, to_char(a.accept_date,'yyyy-mm-dd hh24:mi:ss') as accept_day ,"
                       " a.user_name, a.product_id, a.complete_flag, a.city_id , b.product_name ,  c.site_name , d.staff_name , "
                       "to_char(a.accept_date,'yyyy') as s_year, to_char(a.accept_date,'mm') as s_month, to_char(a.accept_date,'dd') as s_day "
                       " from tbm_oper_his a , tpm_product b , tsm_site_organ c , tsm_staff d WHERE a.ework_id = ") +
            SqlText(order) +
            QStringLiteral(" and a.action_type_Id = '1' and a.state = '1'  and a.product_id = b.product_id and b.state = '1' "
                           " and a.site_id = c.site_id and c.state = '1'  and a.staff_id = d.staff_id "),
        true);
    if (!head.ok || head.rows.isEmpty()) return info(QStringLiteral("在受理历史表中没有找到符合查询条件的记录！"));
    const QStringList& h = head.rows.first();
    const QString number = h.value(1), city = h.value(8), complete = h.value(7);

    QString sql;
    // A completed order (flag "1") checks the number's current user for a favour resource and
    // reads the binding through that user. Any other order reads the binding and its favour row
    // through the order id itself.
    if (complete == QLatin1String("1")) {
        const auto holds = ReadRows(QStringLiteral("SELECT a.user_id  from tcm_user a , tbm_Favour_reso b  WHERE num = ") +
                                        SqlText(number) + QStringLiteral(" and a.city_id = ") + SqlText(city) +
                                        QStringLiteral(" and a.state = '1' and a.finish_flag = '1'  and a.user_id = b.user_id "
                                                       " and b.state = '1' and b.init_pay_flag = '1' and  b.pay_idea_id= '1' "),
                                    true);
        if (!holds.ok || holds.rows.isEmpty()) return info(QStringLiteral("查询的定单没有选择优惠购机信息！"));
        sql = QStringLiteral("SELECT b.bind_num, b.handset_type from tcm_user a, tbm_intell_reso b WHERE a.num = ") +
              SqlText(number) + QStringLiteral(" and a.city_id = ") + SqlText(city) +
              QStringLiteral(" and a.state > '-1' and a.finish_flag = '1' and a.user_id = b.user_id and b.state > '-1' "
                             "and b.finish_flag = '1' order by a.state desc, b.state desc, b.ework_id desc");
    } else {
        sql = QStringLiteral("SELECT b.bind_num, b.handset_type from tcm_user a, tbm_intell_reso b, tbm_user_favour c "
                             "WHERE a.ework_id = ") +
              SqlText(order) + QStringLiteral(" and b.ework_id = a.ework_id and a.user_id = b.user_id and c.ework_id = a.ework_id "
                                              "and c.state = '1' and c.init_pay_flag = '1' and c.pay_idea_id = '1'");
    }
    // The first row is printed: of a completed order's number, the current user's current
    // binding (an earlier order's ended binding stays behind), the latest order's when several
    // are current.
    const auto bind = ReadRows(sql, true);
    if (!bind.ok || bind.rows.isEmpty())
        return info(complete == QLatin1String("1") ? QStringLiteral("查询绑定电话信息出错！")
                                                   : QStringLiteral("查询优惠购机和绑定电话信息出错！"));
    // Only bill type '2' prints of this order are counted, the same type that RecordPrint records.
    // A failed count shows "0".
    const auto prints = ReadRows(QStringLiteral("SELECT count(*)  from tbm_bill_print  WHERE ework_id = ") + SqlText(order) +
                                     QStringLiteral(" and bill_type = '2'  "),
                                 true);

    // The agreement combines the head row with the first binding row; the layout in PrintAgreement
    // reads only these fields.
    screens::PurchaseAgreement a;
    a.order = h.value(0);
    a.number = number;
    a.productId = h.value(6);
    a.bindNum = bind.rows.first().value(0);
    a.handsetType = bind.rows.first().value(1);
    a.siteName = h.value(10);
    a.staffId = h.value(3);
    a.year = h.value(12);
    a.month = h.value(13);
    a.day = h.value(14);
    agreement_ = a;
    acceptStaff_ = h.value(3);
    ui->EdtSelNum->setText(number);
    ui->EdtUserName->setText(h.value(5));
    ui->EdtProduct->setText(h.value(9));
    ui->EdtAcceptDate->setText(h.value(4));
    ui->EdtSiteName->setText(h.value(10));
    ui->EdtStaffName->setText(h.value(11));
    ui->EdtBindNum->setText(a.bindNum);
    ui->EdtHandsetType->setText(a.handsetType);
    ui->EdtComplete->setText(complete == QLatin1String("1") ? QStringLiteral("已竣工") : QStringLiteral("未竣工"));
    ui->EdtPrintCount->setText(prints.ok && !prints.rows.isEmpty() ? prints.rows.first().value(0) : QStringLiteral("0"));
}

// Returns the print count from the reply's FIELD8 once the transaction commits, and nullopt on any
// failure. The caller must make sure agreement_ is set, because it is dereferenced here.
std::optional<QString> TfrmPhsFavourBuyPrint::RecordPrint() {
    const TGloble::LoginContext& login = TGloble::login();
    // tpterm drops any earlier connection before the transaction at TBMAddr begins.
    atmi::tpterm();
    if (!TGloble::TuxAttachBegin30(TGloble::addresses().TBMAddr)) {
        info(QStringLiteral("初始化TUXDO出错！"));
        return std::nullopt;
    }
    if (!TGloble::TuxAllocBuffers(10240)) {
        info(QStringLiteral("调用MBM_04_0035服务分配内存失败"));
        return std::nullopt;
    }
    // Seven fields are sent: the order, bill type "2", the login site, the staff id, and three
    // empty fields.
    const QStringList fields = {agreement_->order, QStringLiteral("2"), login.siteid, login.StaffId, {}, {}, {}};
    for (int i = 0; i < fields.size(); ++i) TGloble::TuxAddField(fml::FIELD(i + 1), fields[i]);
    if (!TGloble::TuxCall(QStringLiteral("MBM_04_0035"), QStringLiteral("记录打印失败："), this)) return std::nullopt;
    const QString count = TGloble::TuxReplyField(fml::FIELD(8)).trimmed();
    TGloble::TuxFreeBuffers();
    if (!TGloble::TuxCommit()) {
        info(QStringLiteral("记录打印失败，请重新打印！"));
        return std::nullopt;
    }
    return count;
}

void TfrmPhsFavourBuyPrint::PrintAgreement() {
    ui::Printing& p = ui::printing();
    // The paper size is set before beginDoc so that the whole document uses it.
    common::SetCustomPaperSize(290, 209);
    try {
        p.beginDoc(QStringLiteral("小灵通优惠购机协议"));
        // Each layout entry is drawn in bold 宋体 at its own point size. Its column and row are
        // offset by kFormBase and converted from millimetres to printer units.
        for (const screens::FormText& t : screens::PurchaseAgreementLayout(*agreement_)) {
            p.setFont(ui::PrintFont{QStringLiteral("宋体"), static_cast<double>(t.points), true});
            p.textOut(common::MillimetresToUnits(t.column + screens::kFormBase),
                      common::MillimetresToUnits(t.row + screens::kFormBase), t.text);
        }
        p.endDoc();
    } catch (const ui::PrintError& e) {
        if (p.printing()) p.abort();
        ui::dialogs().message(this, QStringLiteral("提示信息"), QStringLiteral("打印失败：") + e.text(), ui::Icon::Error);
    }
}

void TfrmPhsFavourBuyPrint::BitBtnPrintClick() {
    if (!agreement_) return info(QStringLiteral("请查询出需要的定单信息再打印！"));
    // The stored accept staff id is compared with the trimmed login staff id; any difference
    // refuses printing.
    if (acceptStaff_ != TGloble::login().StaffId.trimmed()) return info(QStringLiteral("优惠购机协议只有受理人有权打印！"));
    if (ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("你是否要打印优惠购机协议信息？"),
                              ui::Icon::Question, ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    // A machine without a printer records nothing.
    if (!common::CheckPrinterInstalled(this)) return;
    // The print is recorded and its count shown before printing, so a later print failure still
    // counts as a print.
    const std::optional<QString> count = RecordPrint();
    if (!count) return;
    ui->EdtPrintCount->setText(*count);
    PrintAgreement();
}

/*
 * Defines each statistics screen as a StatDef plus a one-line constructor from STAT_SCREEN.
 * Server-counted screens start from counting(), with one label column followed by summed figure
 * columns. Select-driven screens give a sql function built from kValidOrder and StatReport's
 * clause helpers. A few screens add pickers or override readRows or runReport. TFrmBMBackoutReson
 * filters its cross-table by product type, and TForm1 switches between two definitions and
 * workbooks. TFrmacceptdelmovTwo writes counts into fixed template rows instead of appending rows.
 */
#include "statscreens.h"

#include "common/money.h"
#include "common/sqlquote.h"
#include "gateway/context.h"

#include <QComboBox>
#include <QHash>

using reports::StatDef;
using reports::StatReport;

namespace {

// The valid, not cancelled row of an order, as the acceptance daily report selects them.
const QString kValidOrder = QStringLiteral(" h.state = '1' and h.install_flag in ('1','8','0') ");

// Column 1 holds the label and columns 2..figures+1 the figures, and every figure column is
// summed. With 4 figures the table has 5 columns and the 合计 row totals columns 2..5.
StatDef counting(const QString& caption, const QString& service, int figures) {
    StatDef d;
    d.caption = caption;
    d.book = QStringLiteral("F1Bookviphs");
    d.service = service;
    d.figures = figures;
    d.columns = figures + 1;
    d.sumFrom = 2;
    return d;
}

// Correlated subselects that turn a staff or site id column into its name for the select lists.
QString staffNameOf(const QString& col) { return "(select staff_name from tsm_staff where staff_id = " + col + ")"; }
QString siteNameOf(const QString& col) { return "(select site_name from tsm_site_organ where site_id = " + col + ")"; }

}  // namespace

// Each screen's constructor only hands its static Def() to StatReport.
#define STAT_SCREEN(C) \
    C::C(QWidget* parent) : StatReport(Def(), parent) {}

// ---------------------------------------------------------------------------------------
// Counted by the server: a row per site or staff member (or branch), a column per kind

StatDef TfrmnewfunallTwo::Def() {
    // Four figures after the label, named by the headings in columns 2..5; a single heading row
    // puts the data at the default row 5.
    StatDef d = counting(QStringLiteral("来电显示受理量统计"), QStringLiteral("MPM_09_0002"), 4);
    d.direct = true;  // the direct call kit
    d.book = QStringLiteral("F1Bookvinewfun");
    d.title = QStringLiteral("来电显示受理量统计");
    d.header = QStringLiteral("R3C1 统计周期：|R3C5 制表员工：");
    d.headings = QStringLiteral("R4C1 营业厅/员工代码|R4C2 装|R4C3 新装|R4C4 拆|R4C5 合计");
    return d;
}
STAT_SCREEN(TfrmnewfunallTwo)

StatDef TFrmPhsAccept::Def() {
    // Ten figures fill columns 2..11 under two heading rows. The groups on row 4 each span three
    // item columns, the 装/拆/净增 items are on row 5, and the data starts at row 6.
    StatDef d = counting(QStringLiteral("小灵通业务量统计"), QStringLiteral("MPM_09_0004"), 10);
    d.direct = true;  // the direct call kit
    d.title = QStringLiteral("小灵通业务量统计");
    d.header = QStringLiteral("R3C1 统计周期：|R3C7 制表员工：");
    d.headings = QStringLiteral(
        "R4C1 营业厅/员工代码|R4C2 后付费|R4C5 预付费|R4C8 无日租预付费|R4C11 合计|R5C2 装|R5C3 拆|R5C4 净增|R5C5 装|"
        "R5C6 拆|R5C7 净增|R5C8 装|R5C9 拆|R5C10 净增");
    // R4C1:R5C1 and R4C11:R5C11 stretch the label and 合计 headings over both heading rows; the
    // other merges join each group's three columns on row 4.
    d.merges = QStringLiteral("R4C1:R5C1|R4C2:R4C4|R4C5:R4C7|R4C8:R4C10|R4C11:R5C11");
    d.firstDataRow = 6;
    return d;
}
STAT_SCREEN(TFrmPhsAccept)

StatDef TFrmphslease::Def() {
    // Same layout as the 业务量 screen above: ten figures in three groups of three plus 合计. Its rows
    // come through the gateway, since direct is not set.
    StatDef d = counting(QStringLiteral("小灵通租机统计"), QStringLiteral("MPM_09_0006"), 10);
    d.title = QStringLiteral("小灵通租机统计");
    d.header = QStringLiteral("R3C1 统计周期：|R3C8 制表员工：");
    d.headings = QStringLiteral(
        "R4C1 营业厅/员工代码|R4C2 学生租机|R4C5 普通用户租机|R4C8 代理商租机|R4C11 合计|R5C2 装|R5C3 拆|R5C4 净增|R5C5 装|"
        "R5C6 拆|R5C7 净增|R5C8 装|R5C9 拆|R5C10 净增");
    d.merges = QStringLiteral("R4C1:R5C1|R4C2:R4C4|R4C5:R4C7|R4C8:R4C10|R4C11:R5C11");
    d.firstDataRow = 6;
    return d;
}
STAT_SCREEN(TFrmphslease)

StatDef TFrmAcceptEachsite::Def() {
    // 24 figures under row-3 groups and row-4 items. headingRow 3 makes rows 3..4 the bordered
    // heading block. There is no header line, so writeHeader writes nothing.
    StatDef d = counting(QStringLiteral("各受理点业务量统计"), QStringLiteral("MPM_09_0007"), 24);
    d.title = QStringLiteral("各受理点业务量统计");
    d.headings = QStringLiteral(
        "R3C1 营业点|R3C2 新装|R3C9 移机|R3C15 拆机|R3C21 来电显示|R3C24 其他业务|R3C25 总计|R4C2 市话|R4C3 小灵通|R4C4 宽带IP|"
        "R4C5 ADSL|R4C6 小灵通租机|R4C7 其他|R4C8 小计|R4C9 市话|R4C10 ISDN|R4C11 宽带IP|R4C12 ADSL|R4C13 其他|R4C14 小计|"
        "R4C15 市话|R4C16 小灵通|R4C17 宽带IP|R4C18 ADSL|R4C19 其他|R4C20 小计|R4C21 装|R4C22 拆|R4C23 小计");
    // Group headings are merged across their items on row 3, and the single-column headings (营业点,
    // 其他业务, 总计) span rows 3 and 4.
    d.merges = QStringLiteral("R3C1:R4C1|R3C2:R3C8|R3C9:R3C14|R3C15:R3C20|R3C21:R3C23|R3C24:R4C24|R3C25:R4C25");
    d.headingRow = 3;
    // The total row is labelled 本次合计 instead of 合计.
    d.totalLabel = QStringLiteral("本次合计");
    return d;
}
STAT_SCREEN(TFrmAcceptEachsite)

StatDef TFrmAcceptserv::Def() {
    // 22 figures plus the label make 23 columns. Headings run from row 4 down to row 6, so the
    // data starts at row 7.
    StatDef d = counting(QStringLiteral("客服中心业务量统计报表"), QStringLiteral("MPM_09_0009"), 22);
    d.title = QStringLiteral("客服中心业务量统计报表");
    // 出报表地点 is filled with the chosen site or bureau name and 出报表时间 with the server time.
    d.header = QStringLiteral("R3C1 统计周期：|R3C7 制表员工：|R3C11 出报表地点：|R3C17 出报表时间：");
    d.headings = QStringLiteral(
        "R4C1 营业点|R4C2 新装(件)|R4C12 业务(件)|R4C21 小灵通|R5C2 普通电话|R5C3 ISDN|R5C4 ADSL|R5C5 宽带IP|R5C6 16900/16901|"
        "R5C7 专线|R5C8 虚拟网|R5C9 中继线|R5C10 神思公话|R5C12 16900/16901|R5C13 ISDN|R5C14 退差价|R5C15 专线|R5C16 市话|"
        "R5C17 密码受理|R5C18 ADSL|R5C19 宽带IP|R5C20 来电显示|R5C21 装后付费|R5C22 装预付费|R5C23 业务|R6C10 甲类|R6C11 乙类");
    // R5C10:R5C11 joins 神思公话 over the 甲类 and 乙类 columns below it on row 6.
    d.merges = QStringLiteral("R4C1:R6C1|R4C2:R4C11|R4C12:R4C20|R4C21:R4C23|R5C10:R5C11");
    d.firstDataRow = 7;
    return d;
}
STAT_SCREEN(TFrmAcceptserv)

StatDef TFrmWideDevelop::Def() {
    // Seven figures: ADSL and 宽带IP each get 装/拆/小计, then 合计 in column 8.
    StatDef d = counting(QStringLiteral("宽带发展量统计"), QStringLiteral("MPM_09_0010"), 7);
    d.title = QStringLiteral("宽带发展量统计");
    d.header = QStringLiteral("R3C1 统计周期：|R3C4 制表员工：|R3C6 出报表时间：");
    d.headings = QStringLiteral("R4C1 发展部门|R4C2 ADSL|R4C5 宽带IP|R4C8 合计|R5C2 装|R5C3 拆|R5C4 小计|R5C5 装|R5C6 拆|R5C7 小计");
    d.merges = QStringLiteral("R4C1:R5C1|R4C2:R4C4|R4C5:R4C7|R4C8:R5C8");
    d.firstDataRow = 6;
    return d;
}
STAT_SCREEN(TFrmWideDevelop)

StatDef TFrmAcceptServTwo::Def() {
    // 30 figures fill columns 2..31. Only the 新装 and 拆机 groups have items on row 5; the other
    // headings stand on row 4 unmerged.
    StatDef d = counting(QStringLiteral("客服中心业务量统计之二"), QStringLiteral("MPM_09_0012"), 30);
    d.direct = true;  // the direct call kit
    d.title = QStringLiteral("客服中心业务量统计二");
    d.header = QStringLiteral("R3C1 统计周期：|R3C7 制表员工：|R3C10 出报表时间：");
    d.headings = QStringLiteral(
        "R4C1 营业点/员工代码|R4C2 新装|R4C7 单机改ISDN|R4C8 ISDN改单机|R4C9 电话改虚拟|R4C10 虚拟改电话|R4C11 新装模拟中继|"
        "R4C12 增装模拟中继|R4C13 单机改中继|R4C14 中继改单机|R4C15 公话改私话|R4C16 私话改公话|R4C17 新装16900|R4C18 小计|"
        "R4C19 拆机|R4C25 装来显|R4C26 拆来显|R4C27 小计|R4C28 收费业务|R4C29 免费业务|R4C30 小计|R4C31 总计|R5C2 市话|"
        "R5C3 小灵通|R5C4 宽带IP|R5C5 ADSL|R5C6 ISDN|R5C19 市话|R5C20 小灵通|R5C21 宽带IP|R5C22 ADSL|R5C23 其他|R5C24 小计");
    d.merges = QStringLiteral("R4C1:R5C1|R4C2:R4C6|R4C19:R4C24");
    d.firstDataRow = 6;
    return d;
}
STAT_SCREEN(TFrmAcceptServTwo)

StatDef TFrmnewfundial::Def() {
    // Three figures on a single heading row, so the data starts at the default row 5.
    StatDef d = counting(QStringLiteral("新装电话办来显统计"), QStringLiteral("MPM_09_0001"), 3);
    d.book = QStringLiteral("F1BookVILX");
    d.title = QStringLiteral("新装电话办来显统计");
    d.header = QStringLiteral("R3C1 统计周期：|R3C3 制表员工：");
    d.headings = QStringLiteral("R4C1 营业部门/员工编号|R4C2 装机量|R4C3 来显量|R4C4 福彩医保热线量");
    return d;
}
STAT_SCREEN(TFrmnewfundial)

StatDef TFrmnewfundialover::Def() {
    // Same book and layout as the previous screen, with two figures and a different service.
    StatDef d = counting(QStringLiteral("新装电话办来显统计竣工量"), QStringLiteral("MPM_09_0014"), 2);
    d.book = QStringLiteral("F1BookVILX");
    d.title = QStringLiteral("新装电话办来显统计(竣工量)");
    d.header = QStringLiteral("R3C1 统计周期：|R3C3 制表员工：");
    d.headings = QStringLiteral("R4C1 营业部门/员工编号|R4C2 装机量|R4C3 来显量");
    return d;
}
STAT_SCREEN(TFrmnewfundialover)

StatDef TFrmAdslStat::Def() {
    // '出报表时间:' ends in an ASCII colon; writeHeader matches on the prefix without the colon, so it
    // is still filled.
    StatDef d = counting(QStringLiteral("宽带包年业务量统计"), QStringLiteral("MPM_09_0015"), 8);
    d.direct = true;  // the direct call kit
    d.title = QStringLiteral("宽带包年业务量统计");
    d.header = QStringLiteral("R3C1 统计周期：|R3C4 制表员工：|R3C6 出报表时间:");
    d.headings = QStringLiteral(
        "R4C1 营业部门|R4C2 ADSL包半年|R4C4 ADSL包季|R4C6 ADSL包年|R4C8 宽带IP包年|R4C9 合计|R5C2 512K|R5C3 1M|R5C4 512K|"
        "R5C5 1M|R5C6 512K|R5C7 1M");
    d.merges = QStringLiteral("R4C1:R5C1|R4C2:R4C3|R4C4:R4C5|R4C6:R4C7|R4C8:R5C8|R4C9:R5C9");
    d.firstDataRow = 6;
    return d;
}
STAT_SCREEN(TFrmAdslStat)

StatDef TFrm10060::Def() {
    // Headings take rows 3..5. The three rightmost columns are merged from row 3 to row 5, and the
    // rest start on row 4.
    StatDef d = counting(QStringLiteral("10060业务量统计"), QStringLiteral("MPM_09_0017"), 28);
    d.title = QStringLiteral("10060业务量统计");
    d.headings = QStringLiteral(
        "R3C27 新装电话办来显|R3C28 售后业务|R3C29 总计|R4C1 营业点/员工代码|R4C2 新装|R4C17 小灵通售后业务|R5C2 市话|R5C3 移机|"
        "R5C4 小灵通|R5C5 宽带IP|R5C6 ADSL|R5C7 ISDN|R5C8 易网通|R5C9 e视通|R5C10 收费邮箱|R5C12 单机改ISDN|R5C13 ISDN改单机|"
        "R5C14 中继改单机|R5C15 其它|R5C16 小计|R5C17 换机|R5C18 改名|R5C19 改密码|R5C20 短信|R5C21 上网|R5C22 暂拆保号|"
        "R5C23 暂拆复装|R5C24 密码初始化|R5C25 其它|R5C26 小计");
    // R4C2:R4C16 spans the 新装 items, including column 11, which has no row-5 heading.
    d.merges = QStringLiteral("R4C1:R5C1|R4C2:R4C16|R4C17:R4C26|R3C27:R5C27|R3C28:R5C28|R3C29:R5C29");
    d.headingRow = 3;
    d.firstDataRow = 6;
    return d;
}
STAT_SCREEN(TFrm10060)

StatDef TFrmfrmphsZengZhi::Def() {
    // Branches scope: one row per branch of the login city, fetched with mode '03' and the city
    // id, with no mode picker. The header line is on row 2, the headings on rows 3..4, and the
    // data starts at the default row 5.
    StatDef d = counting(QStringLiteral("小灵通业务综合统计报表（增值业务）"), QStringLiteral("MSA_CHECK_0002"), 8);
    d.book = QStringLiteral("F1Bookvi1");
    d.scope = StatDef::Scope::Branches;
    d.title = QStringLiteral("小灵通业务综合统计报表（增值业务）");
    d.header = QStringLiteral("R2C1 起始时间:|R2C3 截止时间:|R2C5 制表人:|R2C7 制表时间:");
    d.headings = QStringLiteral(
        "R3C1 处理局|R3C2 灵通在线|R3C4 灵通短信|R3C6 灵通伴侣（顺振）|R3C8 灵通伴侣（并振）|R4C2 当月|R4C3 本年累计|R4C4 当月|"
        "R4C5 本年累计|R4C6 当月|R4C7 本年累计|R4C8 当月|R4C9 本年累计");
    // Each product heading on row 3 spans its 当月 and 本年累计 columns on row 4.
    d.merges = QStringLiteral("R3C1:R4C1|R3C2:R3C3|R3C4:R3C5|R3C6:R3C7|R3C8:R3C9");
    d.headingRow = 3;
    return d;
}
STAT_SCREEN(TFrmfrmphsZengZhi)

StatDef Tfrmphsreport::Def() {
    // 22 figures as eleven 当月/本年累计 pairs under product headings.
    StatDef d = counting(QStringLiteral("小灵通业务综合统计报表"), QStringLiteral("MSA_CHECK_0001"), 22);
    d.book = QStringLiteral("F1Bookvi1");
    d.scope = StatDef::Scope::Branches;
    d.title = QStringLiteral("小灵通业务综合统计报表");
    d.header = QStringLiteral("R2C1 起始时间:|R2C5 截止时间:|R2C9 制表时间:|R2C13 制表人:");
    QString h = QStringLiteral(
        "R3C1 处理局|R3C2 新      装|R3C14 拆   机|R4C2 普通小灵通|R4C4 无日租|R4C6 3+1|R4C8 校园通|R4C10 事事通|R4C12 合计|"
        "R4C14 普通小灵通|R4C16 泉灵通|R4C18 校园通|R4C20 事事通|R4C22 合计");
    // Adds the row-5 pair for each even column from 2 to 22, for example 'R5C2 当月|R5C3 本年累计'. The
    // merge loop below joins each pair on row 4.
    for (int c = 2; c <= 22; c += 2) h += QStringLiteral("|R5C%1 当月|R5C%2 本年累计").arg(c).arg(c + 1);
    d.headings = h;
    QString m = QStringLiteral("R3C1:R5C1|R3C2:R3C13|R3C14:R3C23");
    for (int c = 2; c <= 22; c += 2) m += QStringLiteral("|R4C%1:R4C%2").arg(c).arg(c + 1);
    d.merges = m;
    d.headingRow = 3;
    d.firstDataRow = 6;
    return d;
}
STAT_SCREEN(Tfrmphsreport)

StatDef TFormYjk::Def() {
    // Five figures in columns 2..6, the last of them headed 合计.
    StatDef d = counting(QStringLiteral("东营预交款统计报表"), QStringLiteral("MSM_20_dyyjk_02"), 5);
    d.book = QStringLiteral("F1BookVItoll");
    d.scope = StatDef::Scope::Branches;
    d.title = QStringLiteral("东营预交款统计报表");
    d.header = QStringLiteral("R2C4 统计日期:");
    // R2C1 is a heading cell, so it is bold and centred although it shares row 2 with the 统计日期
    // header value. It lies above headingRow 3, so it gets no border.
    d.headings = QStringLiteral("R2C1 金额单位:（元）|R3C1 分局|R3C2 固定电话|R3C3 移动无线|R3C4 宽带|R3C5 其他类|R3C6 合计");
    d.headingRow = 3;
    d.firstDataRow = 4;
    return d;
}
STAT_SCREEN(TFormYjk)

StatDef TFrmBMBackoutReson::Def() {
    // A cross-table from a service with two label columns, so each gateway reply row carries 4
    // output fields. Default Rows scope applies.
    StatDef d;
    d.caption = QStringLiteral("撤机原因统计");
    d.book = QStringLiteral("F1BookVI1");
    d.service = QStringLiteral("MPM_10_0001");
    d.shape = StatDef::Shape::Cross;
    d.labelCols = 2;
    d.headings = QStringLiteral("R4C2 产品大类/撤机原因");
    // columns is only the minimum width; writeCross widens the grid to fit the column labels.
    d.columns = 3;
    return d;
}
// The product-type picker is created here but filled only in FormShow.
TFrmBMBackoutReson::TFrmBMBackoutReson(QWidget* parent) : StatReport(Def(), parent) {
    CBProducttype = new QComboBox(optionsPanel());
    CBProducttype->setObjectName(QStringLiteral("CBProducttype"));
    CBProducttype->setMinimumWidth(140);
    placeControl(QStringLiteral("产品大类:"), CBProducttype, 2, 0);
}

// The base FormShow runs first. The picker is filled with the same PickerStyle that readRows uses
// to read its code back; the two must stay alike.
void TFrmBMBackoutReson::FormShow() {
    StatReport::FormShow();
    fillPicker(CBProducttype, QStringLiteral("select product_type_id, product_type_name from tpm_product_type order by product_type_id"),
               reports::PickerStyle{false, 34, true});
}

// Reads the whole reply, then keeps only rows whose first field equals the picked product type
// code. With no type picked, or on a cancelled read, the rows pass through unchanged. The filter
// runs after the call, so the service still counts every type.
std::optional<QList<QStringList>> TFrmBMBackoutReson::readRows() {
    auto rows = StatReport::readRows();
    const QString type = pickerCode(CBProducttype, reports::PickerStyle{false, 34, true});
    if (!rows || type.isEmpty()) return rows;
    QList<QStringList> kept;
    for (const QStringList& r : *rows)
        if (r.value(0) == type) kept << r;
    return kept;
}

// ---------------------------------------------------------------------------------------
// Selected by the screen

StatDef TFrmdelreport::Def() {
    // Filter scope: one record per cancelled order of the chosen site or staff member. numbered
    // puts 序号 in column 1 and the 11 select fields in columns 2..12.
    StatDef d;
    d.sortable = true;
    d.caption = QStringLiteral("拆机统计报表");
    d.book = QStringLiteral("F1BookVIdel");
    d.title = QStringLiteral("拆机明细报表");
    d.scope = StatDef::Scope::Filter;
    // 总拆机数 gets the row count from writeHeader. 出报表地点 sits on row 4, between the header line and
    // the row-5 headings.
    d.header = QStringLiteral("R3C1 总拆机数:|R3C4 制表员工:|R3C6 统计日期:|R3C8 出报表时间:|R4C8 出报表地点:");
    d.headings = QStringLiteral(
        "R5C1 序号|R5C2 定单编号|R5C3 动作|R5C4 产品|R5C5 拆机原因|R5C6 用户名称|R5C7 装机地址|R5C8 接入号码|R5C9 受理员工|"
        "R5C10 受理时间|R5C11 联系人|R5C12 联系电话");
    d.headingRow = 5;
    d.firstDataRow = 6;
    d.columns = 12;
    d.numbered = true;
    // The outer joins (+) keep an order whose reason, action or product is missing, and nvl falls
    // back to the raw del_reason_id when the reason has no name.
    d.sql = [](const StatReport& r) {
        return "select h.ework_id, a.action_type_name, p.product_name, nvl(c.del_reason_name, d.del_reason_id), h.user_name, "
               "h.addr, h.sel_num, " + staffNameOf("h.staff_id") + " staff_name, "
               "to_char(h.accept_date,'yyyy-mm-dd hh24:mi:ss') accept_date, h.contact_man, h.contact_phone "
               "from tbm_oper_his h, tbm_reso_del d, tvlbm_del_reason c, tpm_action_type a, tpm_product p "
               "where" + kValidOrder + "and d.ework_id = h.ework_id and c.del_reason_id(+) = d.del_reason_id "
               "and a.action_type_id(+) = h.action_type_id and p.product_id(+) = h.product_id" +
               r.windowClause("h.accept_date") + r.scopeClause("h.site_id", "h.staff_id") + " order by h.ework_id";
    };
    return d;
}
STAT_SCREEN(TFrmdelreport)

StatDef TFrmphsmachineTwo::Def() {
    // A cross-table from a select. Its labels are the model and colour, its column label the site
    // or staff name by mode, and its figure the count. Rows scope means unitClause chooses the
    // units.
    StatDef d;
    d.caption = QStringLiteral("小灵通机型出售量统计");
    d.book = QStringLiteral("F1Bookviphs");
    d.title = QStringLiteral("小灵通机型出售量统计");
    d.header = QStringLiteral("R3C1 统计周期:|R3C5 制表员工：");
    d.headings = QStringLiteral("R4C1 机型|R4C2 颜色");
    d.shape = StatDef::Shape::Cross;
    d.labelCols = 2;
    d.columns = 3;
    d.sql = [](const StatReport& r) {
        // unitLabel appears with the same text in the select list and in GROUP BY. Ordering by
        // model, colour and unit sets the first-appearance order that writeCross uses for rows and
        // columns.
        return "select t.term_name, nvl(v.value, m.color_id) color, " + r.unitLabel("h.site_id", "h.staff_id") +
               " unit, count(*) cnt from tbm_terminal_reso m, tbm_terminal t, tbm_oper_his h, tsm_para_value v "
               "where" + kValidOrder + "and m.ework_id = h.ework_id and m.state = '1' and t.term_id = m.term_id "
               "and t.city_id = m.city_id and v.para_id(+) = '055' and v.value_id(+) = m.color_id" +
               r.windowClause("h.accept_date") + r.unitClause("h.site_id", "h.staff_id") +
               " group by t.term_name, nvl(v.value, m.color_id), " + r.unitLabel("h.site_id", "h.staff_id") +
               " order by 1, 2, 3";
    };
    return d;
}
STAT_SCREEN(TFrmphsmachineTwo)

StatDef TFrmdelcauseTwo::Def() {
    // One label column holds the reason, with '未填原因' when an order has none; the product name is
    // the column label.
    StatDef d;
    d.caption = QStringLiteral("撤机原因统计报表");
    d.book = QStringLiteral("F1Bookviphs");
    d.title = QStringLiteral("撤机原因汇总报表");
    d.header = QStringLiteral("R3C1 统计周期：|R3C5 统计局/点：|R3C10 制表员工：");
    d.headings = QStringLiteral("R4C1 撤机原因/产品");
    d.shape = StatDef::Shape::Cross;
    d.columns = 2;
    // Ordering by reason then product means the columns appear in the order each product is first
    // met under the first reasons, not in one overall alphabetical order.
    d.sql = [](const StatReport& r) {
        return QStringLiteral("select nvl(c.del_reason_name, '未填原因') reason, p.product_name, count(*) cnt "
                              "from tbm_reso_del d, tbm_oper_his h, tpm_product p, tvlbm_del_reason c where") +
               kValidOrder + "and d.ework_id = h.ework_id and p.product_id(+) = h.product_id "
               "and c.del_reason_id(+) = d.del_reason_id" +
               r.windowClause("h.accept_date") + r.unitClause("h.site_id", "h.staff_id") +
               " group by nvl(c.del_reason_name, '未填原因'), p.product_name order by 1, 2";
    };
    return d;
}
STAT_SCREEN(TFrmdelcauseTwo)

StatDef TFrmLogoutDetail::Def() {
    // Filter scope on the cancelling site or staff member, with the window on the cancel date.
    // headingRow and firstDataRow keep their defaults 4 and 5.
    StatDef d;
    d.sortable = true;
    d.caption = QStringLiteral("注销工单查询统计");
    d.book = QStringLiteral("F1Bookviphs");
    d.title = QStringLiteral("注销工单查询统计");
    d.scope = StatDef::Scope::Filter;
    d.header = QStringLiteral("R3C1 统计周期：|R3C5 制表员工：|R3C8 出报表时间：");
    d.headings = QStringLiteral(
        "R4C1 定单编号|R4C2 产品|R4C3 动作|R4C4 用户名称|R4C5 地址|R4C6 受理时间|R4C7 受理点|R4C8 注销时间|R4C9 注销点|R4C10 注销工号");
    d.columns = 10;
    // 'where 1 = 1' lets every following clause helper start with ' and '.
    d.sql = [](const StatReport& r) {
        return "select c.ework_id, (select product_name from tpm_product where product_id = c.product_id) product_name, "
               "(select action_type_name from tpm_action_type where action_type_id = c.action_type_id) action_name, "
               "c.user_name, c.addr, to_char(c.accept_date,'yyyy-mm-dd hh24:mi:ss') accept_date, " +
               siteNameOf("c.accept_site_id") + " accept_site, to_char(c.cancle_date,'yyyy-mm-dd hh24:mi:ss') cancle_date, " +
               siteNameOf("c.cancle_site_id") + " cancle_site, c.cancle_staff_id from tbm_cancle_info c where 1 = 1" +
               r.windowClause("c.cancle_date") + r.scopeClause("c.cancle_site_id", "c.cancle_staff_id") +
               " order by c.cancle_date, c.ework_id";
    };
    return d;
}
STAT_SCREEN(TFrmLogoutDetail)

StatDef TFrmFavourTypeTwo::Def() {
    // A cross-table with the discount rule as the row label and the paying hall or payee as the
    // column label, chosen by mode.
    StatDef d;
    d.caption = QStringLiteral("优惠类型统计");
    d.book = QStringLiteral("F1Bookviphs");
    d.title = QStringLiteral("优惠类型受理量统计报表");
    d.header = QStringLiteral("R3C1 统计周期：|R3C6 制表员工：|R3C10 出报表时间：");
    d.headings = QStringLiteral("R4C1 优惠类型/营业厅名称");
    d.shape = StatDef::Shape::Cross;
    d.columns = 2;
    // Orders charged in the window with a discount rule, per rule and paying hall (or payee).
    d.sql = [](const StatReport& r) {
        // count(distinct b.ework_id) counts each order once per rule and unit, even when it has
        // several payment records.
        return "select f.favour_rule_name, " + r.unitLabel("b.pay_site_id", "b.payee_id") +
               " unit, count(distinct b.ework_id) cnt from tbm_pay_record b, tpm_favour f, tbm_oper_his h where" +
               kValidOrder + "and h.ework_id = b.ework_id and b.inout_flag = '+' and f.favour_rule_id = b.favour_rule_id "
               "and f.object_id = h.object_id" + r.windowClause("b.pay_date") + r.unitClause("b.pay_site_id", "b.payee_id") +
               " group by f.favour_rule_name, " + r.unitLabel("b.pay_site_id", "b.payee_id") + " order by 1, 2";
    };
    return d;
}
STAT_SCREEN(TFrmFavourTypeTwo)

StatDef TFrmFavourreturn::Def() {
    // sumFrom 8 totals only the refund amount column; every other column is written as text.
    StatDef d;
    d.sortable = true;
    d.caption = QStringLiteral("优惠退费详情统计");
    d.book = QStringLiteral("F1Bookviphs");
    d.title = QStringLiteral("优惠退费详情统计");
    d.scope = StatDef::Scope::Filter;
    d.header = QStringLiteral("R3C1 统计周期：|R3C4 制表员工：|R3C6 出报表时间：");
    d.headings = QStringLiteral("R4C1 定单编号|R4C2 电话号码|R4C3 用户名|R4C4 装机地址|R4C5 退费日期|R4C6 退费点|R4C7 退费工号|R4C8 退费金额");
    d.columns = 8;
    d.sumFrom = 8;
    // Refund records of orders charged with a discount rule.
    d.sql = [](const StatReport& r) {
        // inout_flag '-' selects the refund records. pay_record is the last sort key, so records
        // with the same date and order keep a fixed order.
        return "select b.ework_id, h.sel_num, h.user_name, h.addr, to_char(b.pay_date,'yyyy-mm-dd hh24:mi:ss') pay_date, " +
               siteNameOf("b.pay_site_id") + " site_name, b.payee_id, b.fact_cash "
               "from tbm_pay_record b, tbm_oper_his h where" + kValidOrder +
               "and h.ework_id = b.ework_id and b.inout_flag = '-' and b.favour_rule_id is not null" +
               r.windowClause("b.pay_date") + r.scopeClause("b.pay_site_id", "b.payee_id") + " order by b.pay_date, b.ework_id, b.pay_record";
    };
    return d;
}
STAT_SCREEN(TFrmFavourreturn)

StatDef TFrmPhsChZhi::Def() {
    // Numbered: column 1 is 序号 and the twelve select fields fill columns 2..13.
    StatDef d;
    d.sortable = true;
    d.caption = QStringLiteral("关联号充值查询统计");
    d.book = QStringLiteral("F1Bookviphs");
    d.title = QStringLiteral("关联号充值查询统计");
    d.scope = StatDef::Scope::Filter;
    d.header = QStringLiteral("R3C1 统计周期：|R3C5 制表员工：|R3C7 出报表时间：|R3C10 出报表地点：");
    d.headings = QStringLiteral(
        "R4C1 序号|R4C2 新号码|R4C3 关联号码|R4C4 新号受理时间|R4C5 关联号充值日期|R4C6 关联号充值金额|R4C7 关联号充值定单|"
        "R4C8 新号充值日期|R4C9 新号充值金额|R4C10 新号充值定单|R4C11 用户标识|R4C12 用户名称|R4C13 备注");
    d.columns = 13;
    d.numbered = true;
    // A new number of a number change (accepted in the window) with the latest top-up (an order
    // whose business type says 充值) of its associated number and of itself.
    d.sql = [](const StatReport& r) {
        // For one number column, latest is the highest ework_id among valid orders of that number
        // whose sub_oper_id contains 充值. 'date' and 'fee' look up that order's accept time and
        // total_fee; any other value returns the order id itself.
        const auto topUp = [](const QString& num, const QString& what) {
            const QString latest = "(select max(t.ework_id) from tbm_oper_his t where t.state = '1' and t.sel_num = " + num +
                                   " and t.sub_oper_id like '%充值%')";
            if (what == "date")
                return "(select to_char(t.accept_date,'yyyy-mm-dd hh24:mi:ss') from tbm_oper_his t where t.state = '1' and t.ework_id = " +
                       latest + ")";
            if (what == "fee") return "(select t.total_fee from tbm_oper_his t where t.state = '1' and t.ework_id = " + latest + ")";
            return latest;
        };
        // The history order is joined through new_ework_id when it is set, and through ework_id
        // otherwise.
        return "select c.new_num, c.old_num, to_char(h.accept_date,'yyyy-mm-dd hh24:mi:ss') accept_date, " +
               topUp("c.old_num", "date") + " old_date, " + topUp("c.old_num", "fee") + " old_fee, " + topUp("c.old_num", "ord") +
               " old_ord, " + topUp("c.new_num", "date") + " new_date, " + topUp("c.new_num", "fee") + " new_fee, " +
               topUp("c.new_num", "ord") + " new_ord, h.user_id, h.user_name, h.note "
               "from tbm_phscorrnum c, tbm_oper_his h where" + kValidOrder + "and h.ework_id = nvl(c.new_ework_id, c.ework_id)" +
               r.windowClause("h.accept_date") + r.scopeClause("h.site_id", "h.staff_id") + " order by h.accept_date, c.ework_id";
    };
    return d;
}
STAT_SCREEN(TFrmPhsChZhi)

StatDef Tfrmxiaolingtong::Def() {
    // Branches scope with a select: cityClause limits the rows to the login city and siteFilter to
    // the chosen site. There is no header line; the headings are on row 2, the data starts at row
    // 3, and column 3 is summed.
    StatDef d;
    d.caption = QStringLiteral("灵通悦铃代理发展统计");
    d.book = QStringLiteral("F1Bookvi1");
    d.title = QStringLiteral("灵通悦铃、代理发展统计报表");
    d.scope = StatDef::Scope::Branches;
    d.headings = QStringLiteral("R2C1 代理编号|R2C2 代理名称|R2C3 发展量");
    d.headingRow = 2;
    d.firstDataRow = 3;
    d.columns = 3;
    d.sumFrom = 3;
    // Orders of the window that installed the ring-back tone (a 悦铃 function), per agent
    // credited with them; the chosen site narrows them.
    d.sql = [](const StatReport& r) {
        // count(distinct h.ework_id) counts an order once per agent, even when several function
        // records match it.
        return QStringLiteral("select a.agent_id, d.deposit_name, count(distinct h.ework_id) cnt "
                              "from tcm_deposit d, tbm_phs_associate a, tbm_oper_his h, tbm_newfun_reso n where") +
               kValidOrder + "and a.ework_id = h.ework_id and a.state = '1' and d.deposit_id = a.agent_id "
               "and n.ework_id = h.ework_id and n.state = '1' and n.action_flag = '1' "
               "and n.newfunc_id in (select to_char(serv_id) from tpm_serv where serv_name like '%悦铃%')" +
               r.windowClause("h.accept_date") + r.cityClause("h.city_id") + r.siteFilter("h.site_id") +
               " group by a.agent_id, d.deposit_name order by a.agent_id";
    };
    return d;
}
STAT_SCREEN(Tfrmxiaolingtong)

// ---------------------------------------------------------------------------------------
// 2040112: continued orders and abnormal work orders of the sales history

namespace {

// The shared definition of TForm1's two sales-history screens: Branches scope, five sortable
// columns, headings on row 3 and data from row 4. Only the book and title differ.
StatDef saleDef(const QString& book, const QString& title) {
    StatDef d;
    d.caption = QStringLiteral("异常工单查询");
    d.book = book;
    d.title = title;
    d.scope = StatDef::Scope::Branches;
    d.header = QStringLiteral("R2C1 统计周期：|R2C4 出报表时间：");
    d.headings = QStringLiteral("R3C1 定单编号|R3C2 产品|R3C3 动作|R3C4 操作点|R3C5 操作时间");
    d.headingRow = 3;
    d.firstDataRow = 4;
    d.columns = 5;
    d.sortable = true;
    return d;
}

// which must be a complete predicate, because the clause helpers after it each begin with ' and '.
QString saleSelect(const StatReport& r, const QString& which) {
    return "select s.ework_id, (select product_name from tpm_product where product_id = s.product_id) product_name, "
           "(select action_type_name from tpm_action_type where action_type_id = s.action_type_id) action_name, " +
           siteNameOf("s.site_id") + " site_name, to_char(s.oper_date,'yyyy-mm-dd hh24:mi:ss') oper_date "
           "from tbm_sale_his s where " + which + r.windowClause("s.oper_date") + r.cityClause("s.ework_id") +
           r.siteFilter("s.site_id") + " order by s.ework_id, s.oper_date, s.sale_id";
}

}  // namespace

StatDef TForm1::Def() {
    StatDef d = saleDef(QStringLiteral("F1Bookviphs"), QStringLiteral("异常工单查询"));
    // a sales row that did not go through: its own state, or no valid order behind it
    d.sql = [](const StatReport& r) {
        // nvl makes a null state count as '0', so such rows are listed as well.
        return saleSelect(r, QStringLiteral("(nvl(s.state, '0') <> '1' or not exists (select 1 from tbm_oper_his h "
                                            "where h.ework_id = s.ework_id and") + kValidOrder + "))");
    };
    return d;
}

StatDef TForm1::ContinuousDef() {
    StatDef d = saleDef(QStringLiteral("F1BookVI1"), QStringLiteral("连续定单查询"));
    // orders sold more than once
    d.sql = [](const StatReport& r) {
        // Lists every sales row of an order that appears more than once in tbm_sale_his, whatever
        // the window.
        return saleSelect(r, QStringLiteral("s.ework_id in (select ework_id from tbm_sale_his group by ework_id having count(*) > 1)"));
    };
    return d;
}

// The base constructor builds the 异常工单 workbook, and a second workbook with the continuous-orders
// template and its own sort menu is added here. cbkind swaps def_ and view_ between the two, so
// the base run reads and writes whichever one is on show.
TForm1::TForm1(QWidget* parent) : StatReport(Def(), parent) {
    F1Bookviphs = view_;
    F1BookVI1 = addWorkbook(QStringLiteral("F1BookVI1"), MakeTemplate(ContinuousDef()));
    addHeadingSort(F1BookVI1, ContinuousDef());
    cbkind = new QComboBox(optionsPanel());
    cbkind->setObjectName(QStringLiteral("cbkind"));
    cbkind->addItems({QStringLiteral("异常工单查询"), QStringLiteral("连续定单查询")});
    placeControl(QStringLiteral("查询:"), cbkind, 2, 0);
    connect(cbkind, &QComboBox::currentIndexChanged, this, [this](int i) {
        def_ = i == 1 ? ContinuousDef() : Def();
        view_ = i == 1 ? F1BookVI1 : F1Bookviphs;
        showWorkbook(view_);
        setLastRowCount(0);  // the sort menu works on the rows of a run of the sheet on show
    });
}

// Runs the base report with the def_ and view_ that the kind picker last set.
void TForm1::runReport() { StatReport::runReport(); }

// ---------------------------------------------------------------------------------------
// 2040205: fixed product rows, 装 / 拆 / 移 columns

const QStringList& TFrmacceptdelmovTwo::ProductRows() {
    // The order here is the order of template rows 5..18. The kind names produced by the select
    // must equal these strings exactly for the lookup in runReport to find them.
    static const QStringList rows = {"市话",  "虚拟网", "ADSL",   "宽带IP",   "小灵通", "16900/16901", "模拟中继",
                                     "ISDN",  "模拟专线", "广义虚拟网", "易网通", "宽带视频", "心连心", "收费信箱"};
    return rows;
}

StatDef TFrmacceptdelmovTwo::Def() {
    StatDef d;
    d.caption = QStringLiteral("装/拆/移受理量统计");
    d.book = QStringLiteral("F1Bookvibusi");
    d.title = QStringLiteral("装/拆/移受理量统计");
    d.scope = StatDef::Scope::Filter;
    d.header = QStringLiteral("R3C1 统计周期：|R3C4 类型：");
    QString h = QStringLiteral("R4C1 产品类型|R4C2 装|R4C3 拆|R4C4 移|R4C5 合计");
    // Product i goes to R(5+i)C1, so the 14 products fill rows 5..18 and 本次合计 sits on row 19.
    for (int i = 0; i < ProductRows().size(); ++i) h += QStringLiteral("|R%1C1 %2").arg(5 + i).arg(ProductRows()[i]);
    h += QStringLiteral("|R19C1 本次合计");
    d.headings = h;
    d.firstDataRow = 20;  // the rows are the template's own (R5 .. R19)
    d.columns = 5;
    // The product row of each order (the first that matches, specific names first), counted
    // per row: the rows are grouped by their name, worked out in the inner select (a number in
    // GROUP BY is a constant to the back end, not a column position).
    d.sql = [](const StatReport& r) {
        // Each order counts 1 in exactly one of inst, del and mov by its action type: 1, then
        // 2/29/31, then 3. An order that matches no CASE arm has no kind, and runReport skips rows
        // with an empty kind.
        return "select kind, sum(inst) inst, sum(del) del, sum(mov) mov from (select "
               "case when p.product_name like '%广义虚拟网%' then '广义虚拟网' "
               "when p.product_name like '%虚拟网%' then '虚拟网' when p.product_name like '%ADSL%' or h.product_id = 31 then 'ADSL' "
               "when p.product_name like '%宽带视频%' then '宽带视频' when p.product_name like '%宽带IP%' or h.product_id = 29 then '宽带IP' "
               "when p.product_name like '%小灵通%' then '小灵通' when p.product_name like '%169%' then '16900/16901' "
               "when p.product_name like '%中继%' then '模拟中继' when p.product_name like '%ISDN%' then 'ISDN' "
               "when p.product_name like '%专线%' then '模拟专线' when p.product_name like '%易网通%' then '易网通' "
               "when p.product_name like '%心连心%' then '心连心' when p.product_name like '%信箱%' then '收费信箱' "
               "when h.product_id = 1 then '市话' end kind, "
               "case when h.action_type_id = 1 then 1 else 0 end inst, "
               "case when h.action_type_id in (2, 29, 31) then 1 else 0 end del, "
               "case when h.action_type_id = 3 then 1 else 0 end mov "
               "from tbm_oper_his h, tpm_product p where" + kValidOrder + "and p.product_id = h.product_id "
               "and h.action_type_id in (1, 2, 3, 29, 31)" + r.windowClause("h.accept_date") +
               r.scopeClause("h.site_id", "h.staff_id") + ") group by kind";
    };
    return d;
}

// The base constructor sets printTitleRows to firstDataRow - 1, which is 19. Setting it back to 4
// keeps the fixed product rows out of the title rows.
TFrmacceptdelmovTwo::TFrmacceptdelmovTwo(QWidget* parent) : StatReport(Def(), parent) {
    printTitleRows = 4;  // the product rows are the table, not titles
}

// Follows the base run's order but writes into the template's fixed rows instead of appending. The
// reply is keyed by kind, and a later row with the same kind replaces an earlier one. Each product
// row gets its 装/拆/移 counts from fields 1..3 and their sum in column 5, and row 19 gets the column
// totals. A product missing from the reply is written from empty text.
void TFrmacceptdelmovTwo::runReport() {
    if (!checkRows()) return;
    ui::Workbook& book = view_->workbook();
    ApplyTemplate(book, MakeTemplate(def_));
    setLastRowCount(0);
    const auto rows = readRows();
    if (!rows) return;
    QHash<QString, QStringList> byKind;
    for (const QStringList& row : *rows)
        if (!row.value(0).isEmpty()) byKind.insert(row.value(0), row);
    if (byKind.isEmpty()) {
        info(QStringLiteral("查询不到您需要的数据"));
        return;
    }
    const int n = int(ProductRows().size()), total = 5 + n;
    // sums[2..4] hold the 装/拆/移 totals and sums[1] the grand total; slot 0 is unused.
    std::vector<common::Money> sums(5);
    for (int i = 0; i < n; ++i) {
        const QStringList row = byKind.value(ProductRows()[i]);
        common::Money rowSum;
        for (int c = 2; c <= 4; ++c) {
            const common::Money v = common::Money::fromText(row.value(c - 1));
            book.setNumber(5 + i, c, v.text().toDouble());
            rowSum = rowSum + v;
            sums[std::size_t(c)] = sums[std::size_t(c)] + v;
        }
        book.setNumber(5 + i, 5, rowSum.text().toDouble());
        sums[1] = sums[1] + rowSum;
    }
    for (int c = 2; c <= 4; ++c) book.setNumber(total, c, sums[std::size_t(c)].text().toDouble());
    book.setNumber(total, 5, sums[1].text().toDouble());
    // The count passed on is the 14 fixed products, not the number of reply rows.
    setLastRowCount(n);
    writeHeader(book, n);
    // The border covers the heading row 4 through the total row 19, in columns 1..5.
    reports::ThinBorders(book, {4, 1, total, 5});
}

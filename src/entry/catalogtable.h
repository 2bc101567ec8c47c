// The screen catalog: every function code of the module with its screen class, caption and
// placement. Data only (no Qt), so that a host can list the module's functions without
// linking it. The factories that create the screens are in screens.cpp.
#pragma once

#include <cstddef>
#include <string_view>

namespace entry {

// How the screen sits in the host control: filling its client area, or along its top edge
// with its own height.
enum class Align : unsigned char { Client, Top };
// Which of the screen's heights receives the host control's Height.
enum class HeightFrom : unsigned char { Height, ClientHeight };
// A switch set on the screen by the code that opens it.
enum class Mode : unsigned char {
    // No switch is set on the screen.
    None,
    // Set only on code 20308; code 20315 opens the same TfrmprintOncebill class with
    // NoDepositRefund, so the two codes differ only in DepositMode.
    DepositRefund,    // DepositMode = true after placement, before the screen is shown
    NoDepositRefund,  // DepositMode = false
    // Set only on code 20525; code 20524 opens the same TFrmAddFavourOrGameId class with
    // Mode::None.
    OpenMode1,        // OpenMode = "1" right after creation
};

// A screen class with its placement. An empty brace initializer leaves screenClass null, which
// choose reads as having no city-specific screen.
struct ScreenChoice {
    // Null only in the empty city01 choices of the table.
    const char* screenClass = nullptr;
    // Every entry in the table states its alignment and height explicitly, so these defaults apply
    // only to the empty city01 choices.
    Align align = Align::Client;
    HeightFrom height = HeightFrom::Height;
};

// One row of the catalog. Captions repeat across codes, and the same screen class can appear under
// several codes (Tfrmreturntolllhc under 20316 and 20531, TFrmGameOrdQueryNew under 2040114 and
// 2040129). So only the code identifies an entry.
struct CatalogEntry {
    // Five-digit and seven-digit codes are both used; the lookup compares the whole int.
    int code;
    const char* caption;  // UTF-8
    ScreenChoice screen;  // the screen (for every login city unless city01 names one)
    // Only 2040114 and 2040224 fill this in. For 2040224 the city01 screen also changes the
    // alignment, from Client to Top.
    ScreenChoice city01;  // the screen when the login city (cityid) is "01", if it differs
    // Applied by the opening code; most entries use Mode::None.
    Mode mode;

    // The screen for a login city.
    const ScreenChoice& choose(std::string_view cityid) const {
        // The match on "01" is exact: no trimming and no other form of the code. Trace 2040114:
        // cityid "01" gives TFrmGameOrdQuery1, and any other cityid, including "001" or "", gives
        // TFrmGameOrdQueryNew. An entry whose city01 is empty returns screen for every city.
        return city01.screenClass && cityid == "01" ? city01 : screen;
    }
};

// A constexpr array built at compile time, listed by ascending code. The lookup scans it in order
// and does not rely on that ordering.
inline constexpr CatalogEntry kCatalog[] = {
    {20302, "退费处理", {"Tfrmreturntoll", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20303, "补交费用处理", {"Tfrmaddtoll", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20304, "发票打印窗口", {"TFrmprintbill", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20305, "营业收费", {"TFrmTollExcept", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20307, "重置收费标志", {"TFrmsetpaystatu", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20308, "发票打印窗口", {"TfrmprintOncebill", Align::Client, HeightFrom::Height}, {}, Mode::DepositRefund},
    {20311, "逾期退款管理", {"TfrmOvDayRefund", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20312, "优惠退差价管理", {"TfrmOrdRefund", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20313, "退款信息收集", {"TfrmFavourDeal", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20314, "先装机后收费", {"TTollAfterFinish", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20315, "发票打印窗口", {"TfrmprintOncebill", Align::Client, HeightFrom::Height}, {}, Mode::NoDepositRefund},
    {20316, "退费处理", {"Tfrmreturntolllhc", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20317, "补交费用处理", {"TfrmaddtollLHC", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20318, "一次性费用详单查询", {"TFrmOnceFeeList", Align::Top, HeightFrom::Height}, {}, Mode::None},
    {20319, "97收费科目与现费统计科目对应配置", {"TfrmYkhl97", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {20524, "补职工ID和优惠购机", {"TFrmAddFavourOrGameId", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20525, "补职工ID和优惠购机", {"TFrmAddFavourOrGameId", Align::Client, HeightFrom::Height}, {}, Mode::OpenMode1},
    {20526, "冷号释放", {"TFrmLengHaoFree", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20527, "一网通协议录入", {"TFrmJoinVphsToUnreal", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20529, "欢乐话吧协议录入", {"TFrmHLHBInput", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20531, "退费处理", {"Tfrmreturntolllhc", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20534, "欠费批量拆机", {"TFrmDelPhsNums", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20536, "批量开通交换机功能", {"TFrmPhsAddNewFun", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20537, "VMAIL工单下载", {"TFrmVmailDown", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {20538, "客户回访信息管理", {"TfrmBackvisitCust", Align::Top, HeightFrom::Height}, {}, Mode::None},
    {20539, "小灵通号码机身码对照", {"TFrmPhsNum", Align::Client, HeightFrom::ClientHeight}, {}, Mode::None},
    {21201, "小灵通优惠购机打印", {"TfrmPhsFavourBuyPrint", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040112, "异常工单查询", {"TForm1", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040113, "预存话费到期查询", {"TFrmMatureQuery", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040114, "竞赛定单详情列表", {"TFrmGameOrdQueryNew", Align::Client, HeightFrom::Height}, {"TFrmGameOrdQuery1", Align::Client, HeightFrom::Height}, Mode::None},
    {2040115, "职工业绩转让日志查询", {"TFrmAssociateOrdquery", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040116, "竞赛定单详情列表", {"TFrmGameStaffOrdTJtwo", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040117, "职工竞赛详情统计", {"TFrmprintquery", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040118, "预付费小灵通余额查询", {"TfrmPHSPrePayQuery", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040120, "竞赛定单详情列表", {"TFrmQueryMTD", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040121, "充值赠费详单查询", {"TFrmGiveFeeList", Align::Top, HeightFrom::Height}, {}, Mode::None},
    {2040122, "话费分担", {"TFrmHuaFeeFendan", Align::Top, HeightFrom::Height}, {}, Mode::None},
    {2040123, "费用详单查询", {"TFrmTollQueryNew", Align::Top, HeightFrom::Height}, {}, Mode::None},
    {2040124, "一次性费用详单查询", {"TFrmTollQueryNewTwo", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040125, "一次性费用详单查询", {"TFrmTollQueryNewThree", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040126, "一次性费用详单查询", {"TFrmTollQueryNewfour", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040127, "一次性费用详单查询", {"TFrmTollQueryNewfive", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040128, "本窗口查询上月办理过停机暂拆的用户，并且一直没有办理过复装和拆机业务,一直处于停机暂拆状态的用户", {"TFrmtempDelquery", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040129, "竞赛定单详情列表", {"TFrmGameOrdQueryNew", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040130, "一次性费用详单查询", {"TFrmTollQueryNewSix", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040131, "竞赛定单详情列表", {"TFrmGameOrdQueryNewYHSJ", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040201, "营业受理日报表", {"Tfrmacceptstat", Align::Client, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040202, "费用报表", {"TFrmTollReport", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040203, "营业收费日报表之二", {"TFrmTollReportNew", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040204, "来电显示受理量统计", {"TfrmnewfunallTwo", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040205, "装/拆/移受理量统计", {"TFrmacceptdelmovTwo", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040206, "拆机统计报表", {"TFrmdelreport", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040207, "小灵通业务量统计", {"TFrmPhsAccept", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040208, "小灵通机型出售量统计", {"TFrmphsmachineTwo", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040209, "小灵通租机统计", {"TFrmphslease", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040210, "撤机原因统计报表", {"TFrmdelcauseTwo", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040211, "各受理点业务量统计", {"TFrmAcceptEachsite", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040212, "客服中心业务量统计报表", {"TFrmAcceptserv", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040213, "注销工单查询统计", {"TFrmLogoutDetail", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040214, "优惠类型统计", {"TFrmFavourTypeTwo", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040215, "优惠退费详情统计", {"TFrmFavourreturn", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040216, "宽带发展量统计", {"TFrmWideDevelop", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040217, "客服中心业务量统计之二", {"TFrmAcceptServTwo", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040218, "新装电话办来显统计", {"TFrmnewfundial", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040219, "宽带包年业务量统计", {"TFrmAdslStat", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040220, "新装电话办来显统计竣工量", {"TFrmnewfundialover", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040221, "关联号充值查询统计", {"TFrmPhsChZhi", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040222, "撤机原因统计", {"TFrmBMBackoutReson", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040223, "10060业务量统计", {"TFrm10060", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040224, "竞赛定单详情列表", {"TFrmGameOrdTongjiNew", Align::Client, HeightFrom::Height}, {"TFrmGameOrdTJ", Align::Top, HeightFrom::Height}, Mode::None},
    {2040225, "小灵通业务综合统计报表（增值业务）", {"TFrmfrmphsZengZhi", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040226, "营业前台实收金额总计:", {"TFrmFeeDtl", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040227, "小灵通业务综合统计报表", {"Tfrmphsreport", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040228, "竞赛定单详情列表", {"TFrmGameStaffOrdTJ", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040229, "竞赛定单详情列表", {"TFrmDeptOrdTJ", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040230, "营收报表", {"Tfrmalltolltongji", Align::Client, HeightFrom::Height}, {}, Mode::None},
    {2040231, "竞赛定单详情列表", {"TFrmGameOrdTongjiNewOne", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040232, "东营预交款统计报表", {"TFormYjk", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040233, "灵通悦铃代理发展统计", {"Tfrmxiaolingtong", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040234, "现费报表", {"TFrmXianFee", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040235, "泰安赠品报表", {"TFrmlargess", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
    {2040236, "灵通商务行", {"TFrmNewIccID", Align::Top, HeightFrom::ClientHeight}, {}, Mode::None},
};

// The entry of a function code, or nullptr when the code is not in the catalog.
inline const CatalogEntry* findCatalogEntry(int code) {
    // A linear scan with no index; the first entry with a matching code wins.
    for (const CatalogEntry& e : kCatalog)
        if (e.code == code) return &e;
    // An unknown code yields nullptr, so a caller must check it before calling choose.
    return nullptr;
}

}  // namespace entry

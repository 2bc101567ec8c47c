/*
 * Holds the table of built screen classes and creates the screen for a catalog entry.
 * RegisteredScreens builds the table once, on its first call, from the class name that each
 * screen's meta-object reports. BuiltScreen searches that table by exact, case-sensitive name.
 * CreateScreen uses the factory it finds, or else a Placeholder that shows the entry's caption and
 * code.
 */
#include "screens.h"

#include "placeholder.h"

#include <QString>
#include <QWidget>

#include <cstring>

// The built screens' headers, one line each.
#include "charging/tfrmtollexcept.h"
#include "refunds/tfrmprintoncebill.h"
#include "refunds/tfrmprintbill.h"
#include "refunds/tfrmreturntoll.h"
#include "refunds/tfrmreturntolllhc.h"
#include "refunds/tfrmaddtoll.h"
#include "refunds/tfrmaddtolllhc.h"
#include "refunds/tfrmsetpaystatu.h"
#include "refunds/ttollafterfinish.h"
#include "reports/tfrmacceptstat.h"
#include "reports/tfrmalltolltongji.h"
#include "reports/tfrmtollquerynew.h"
#include "reports/tfrmtollquerynewfive.h"
#include "reports/tfrmtollquerynewfour.h"
#include "reports/tfrmtollquerynewsix.h"
#include "reports/tfrmtollquerynewthree.h"
#include "reports/tfrmtollquerynewtwo.h"
#include "reports/tfrmtollreport.h"
#include "reports/tfrmtollreportnew.h"
#include "reports/statscreens.h"
#include "reports/listscreens.h"
#include "reports/tfrmphsprepayquery.h"
#include "refundorders/tfrmfavourdeal.h"
#include "refundorders/tfrmordrefund.h"
#include "refundorders/tfrmovdayrefund.h"
#include "screens/tfrmbackvisitcust.h"
#include "screens/tfrmvmaildown.h"
#include "screens/tfrmdelphsnums.h"
#include "screens/tfrmphsaddnewfun.h"
#include "screens/tfrmlenghaofree.h"
#include "screens/tfrmphsnum.h"
#include "screens/tfrmaddfavourorgameid.h"
#include "screens/tfrmphsfavourbuyprint.h"
#include "screens/tfrmykhl97.h"
#include "screens/tfrmjoinvphstounreal.h"

namespace entry {

namespace {

// Each instantiation is a plain function without captures, so its address fits the ScreenFactory
// pointer type; the screen is made with no parent.
template <class Screen>
QWidget* make() {
    return new Screen;
}

// A built screen, registered under the name its class gives itself, so that a registration
// cannot name another class than the one it creates.
template <class Screen>
ScreenRegistration screen() {
    // The class name lives in the class's static meta-object for the whole program, so the
    // registration keeps only the pointer; BuiltScreen must be asked with exactly that spelling.
    return {Screen::staticMetaObject.className(), &make<Screen>};
}

}  // namespace

// The static local is built on the first call (C++ makes that initialisation thread-safe) and
// returned by reference afterwards. The order of the lines matters only to BuiltScreen, which
// stops at the first name that matches.
const std::vector<ScreenRegistration>& RegisteredScreens() {
    // One line per built class: screen<TFrmClass>(),
    static const std::vector<ScreenRegistration> screens = {
        screen<TFrmTollExcept>(),
        screen<TfrmprintOncebill>(),
        screen<TFrmprintbill>(),
        screen<Tfrmreturntoll>(),
        screen<Tfrmreturntolllhc>(),
        screen<Tfrmaddtoll>(),
        screen<TfrmaddtollLHC>(),
        screen<TFrmsetpaystatu>(),
        screen<TTollAfterFinish>(),
        screen<Tfrmacceptstat>(),
        screen<Tfrmalltolltongji>(),
        screen<TFrmTollQueryNew>(),
        screen<TFrmTollQueryNewTwo>(),
        screen<TFrmTollQueryNewThree>(),
        screen<TFrmTollQueryNewfour>(),
        screen<TFrmTollQueryNewfive>(),
        screen<TFrmTollQueryNewSix>(),
        screen<TFrmTollReport>(),
        screen<TFrmTollReportNew>(),
        screen<TForm1>(),
        screen<TfrmnewfunallTwo>(),
        screen<TFrmacceptdelmovTwo>(),
        screen<TFrmdelreport>(),
        screen<TFrmPhsAccept>(),
        screen<TFrmphsmachineTwo>(),
        screen<TFrmphslease>(),
        screen<TFrmdelcauseTwo>(),
        screen<TFrmAcceptEachsite>(),
        screen<TFrmAcceptserv>(),
        screen<TFrmLogoutDetail>(),
        screen<TFrmFavourTypeTwo>(),
        screen<TFrmFavourreturn>(),
        screen<TFrmWideDevelop>(),
        screen<TFrmAcceptServTwo>(),
        screen<TFrmnewfundial>(),
        screen<TFrmAdslStat>(),
        screen<TFrmnewfundialover>(),
        screen<TFrmPhsChZhi>(),
        screen<TFrmBMBackoutReson>(),
        screen<TFrm10060>(),
        screen<TFrmfrmphsZengZhi>(),
        screen<Tfrmphsreport>(),
        screen<TFormYjk>(),
        screen<Tfrmxiaolingtong>(),
        screen<TFrmOnceFeeList>(),
        screen<TFrmMatureQuery>(),
        screen<TFrmGameOrdQueryNew>(),
        screen<TFrmGameOrdQuery1>(),
        screen<TFrmAssociateOrdquery>(),
        screen<TFrmGameStaffOrdTJtwo>(),
        screen<TFrmprintquery>(),
        screen<TfrmPHSPrePayQuery>(),
        screen<TFrmQueryMTD>(),
        screen<TFrmGiveFeeList>(),
        screen<TFrmHuaFeeFendan>(),
        screen<TFrmtempDelquery>(),
        screen<TFrmGameOrdQueryNewYHSJ>(),
        screen<TFrmGameOrdTongjiNew>(),
        screen<TFrmGameOrdTJ>(),
        screen<TFrmFeeDtl>(),
        screen<TFrmGameStaffOrdTJ>(),
        screen<TFrmDeptOrdTJ>(),
        screen<TFrmGameOrdTongjiNewOne>(),
        screen<TFrmXianFee>(),
        screen<TFrmlargess>(),
        screen<TFrmNewIccID>(),
        screen<TfrmFavourDeal>(),
        screen<TfrmOrdRefund>(),
        screen<TfrmOvDayRefund>(),
        screen<TFrmDelPhsNums>(),
        screen<TFrmPhsAddNewFun>(),
        screen<TFrmLengHaoFree>(),
        screen<TFrmPhsNum>(),
        screen<TfrmBackvisitCust>(),
        screen<TFrmVmailDown>(),
        screen<TFrmAddFavourOrGameId>(),
        screen<TfrmPhsFavourBuyPrint>(),
        screen<TfrmYkhl97>(),
        screen<TFrmJoinVphsToUnreal>(),
    };
    return screens;
}

// BuiltScreen and CreateScreen never read this list: any class without a registration opens as a
// Placeholder, whether or not it is listed here.
const QStringList& PlaceholderScreens() {
    // Catalog classes not built yet. A class leaves this list when its screen is registered
    // above; a test keeps the two lists and the catalog in step.
    static const QStringList classes = {
        "TFrmHLHBInput",
    };
    return classes;
}

// A linear strcmp scan over the registry on each call; two registrations with the same name would
// leave the later one unreachable.
ScreenFactory BuiltScreen(const char* screenClass) {
    for (const ScreenRegistration& r : RegisteredScreens())
        if (std::strcmp(r.screenClass, screenClass) == 0) return r.create;
    // CreateScreen turns a null result into a Placeholder.
    return nullptr;
}

QWidget* CreateScreen(const CatalogEntry& entry, const ScreenChoice& choice) {
    const QString screenClass = QString::fromLatin1(choice.screenClass);
    if (ScreenFactory factory = BuiltScreen(choice.screenClass)) {
        QWidget* screen = factory();
        // The object name is set to the chosen class even when the screen set its own, so lookups
        // by objectName always see the catalog's class name.
        screen->setObjectName(screenClass);
        // A title the screen sets in its constructor is kept; only an empty title takes the
        // catalog caption, read as UTF-8.
        if (screen->windowTitle().isEmpty()) screen->setWindowTitle(QString::fromUtf8(entry.caption));
        return screen;
    }
    // The Placeholder gets entry.code so its message can show the function number; like a built
    // screen, it has no parent yet.
    return new Placeholder(screenClass, QString::fromUtf8(entry.caption), entry.code);
}

}  // namespace entry

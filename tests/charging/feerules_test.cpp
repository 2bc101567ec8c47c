// The charging screen's business rules as tables: {inputs -> rows, amounts, message numbers}.
#include "charging/feerules.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace charging;

namespace {

QString names(const QString& way) {
    static const QHash<QString, QString> n = {{"01", "营业前台收费"}, {"02", "下月收取"}, {"03", "装维收费"},
                                              {"04", "装通后收费"},   {"05", "免费"}};
    return n.value(way);
}

// Builds a test row through ServiceRow, with the name "科目" plus the code and print flag "1", then
// sets basic, which defaults to "1"; the deletion checks below pass "0" here to get a different
// answer.
FeeRow row(const QString& code, const char* due, const QString& way = "01", const QString& basic = "1") {
    FeeRow r = ServiceRow(code, "科目" + code, due, "1", way, names);
    r.basic = basic;
    return r;
}

// Renders each row as code:due/favour/fact/way in fenText form, and appends /note only when the
// note is non-empty, so "1155:300.5/0/300.5/01/押金" shows a note while "1002:200/0/200/01" has
// none.
QStringList summary(const QList<FeeRow>& rows) {
    QStringList out;
    for (const FeeRow& r : rows)
        out << r.code + ":" + r.due.fenText() + "/" + r.favour.fenText() + "/" + r.fact.fenText() + "/" + r.way +
                   (r.note.isEmpty() ? QString() : "/" + r.note);
    return out;
}

// Joins with spaces into a std::string, so a failing EXPECT_EQ prints both sides as whole readable
// lines.
std::string s(const QStringList& l) { return l.join(" ").toStdString(); }

// ---- search -------------------------------------------------------------------------------

TEST(Search, ConditionsAndQuoting) {
    // Each case gives a label, the input, the expected plan kind and SQL fragments that must each
    // appear somewhere in the plan's SQL; an empty list checks the kind alone.
    struct Case {
        const char* what;
        SearchInput in;
        SearchPlan::Kind kind;
        QStringList contains;
    };
    // Only cityId is set on the base; with() copies it and applies one mutating lambda, so every
    // case starts from the same input and changes only what it names.
    SearchInput base;
    base.cityId = "01";
    auto with = [&](auto f) {
        SearchInput in = base;
        f(in);
        return in;
    };
    // Expected kinds: no ticked condition, or an action type or old product ticked without a
    // product, gives NoCondition; a ticked condition whose text is blank after trimming gives
    // Nothing, even when another condition such as num is filled. Text values are trimmed, and a
    // single quote is doubled, so "O'Brien" becomes 'O''Brien' and a city id containing quotes
    // stays inside one literal.
    const QList<Case> cases = {
        {"nothing ticked", base, SearchPlan::NoCondition, {}},
        {"action type alone", with([](SearchInput& i) { i.byActionType = true; i.actionType = "1"; }), SearchPlan::NoCondition, {}},
        {"old product with action type, no product",
         with([](SearchInput& i) { i.byActionType = i.byOldProduct = true; i.actionType = "5"; i.oldProduct = "1"; }),
         SearchPlan::NoCondition, {}},
        {"application ticked but empty", with([](SearchInput& i) { i.byAskId = true; i.askId = "  "; }), SearchPlan::Nothing, {}},
        {"order ticked but empty", with([](SearchInput& i) { i.byNum = true; i.num = "1"; i.byOrderId = true; }), SearchPlan::Nothing, {}},
        {"application", with([](SearchInput& i) { i.byAskId = true; i.askId = " 0126120001 "; }), SearchPlan::Run,
         {" and ask_id='0126120001'"}},
        {"action type with product and old product",
         with([](SearchInput& i) {
             // The product condition joins the action type condition in one fragment, while the
             // old product condition is a separate fragment.
             i.byActionType = i.byProduct = i.byOldProduct = true;
             i.actionType = "5";
             i.product = "30";
             i.oldProduct = "1";
         }),
         SearchPlan::Run,
         {" and to_char(action_type_id) = '5' and product_id = '30'", " and to_char(old_product_id) = '1'"}},
        {"action type with package", with([](SearchInput& i) { i.byActionType = i.byPack = true; i.actionType = "1"; i.pack = "7"; }),
         SearchPlan::Run, {" and to_char(pack_id) = '7'"}},
        {"a user name with a quote", with([](SearchInput& i) { i.byUserName = true; i.userName = "O'Brien"; }), SearchPlan::Run,
         {" and user_name like '%O''Brien%'"}},
        {"a hostile city id stays a value", with([](SearchInput& i) { i.cityId = "01' or '1'='1"; i.byNum = true; i.num = "8"; }),
         SearchPlan::Run, {"city_id='01'' or ''1''=''1' and state = '1' and sel_num = '8'"}},
    };
    // SCOPED_TRACE puts the case label on any failure inside the loop; only the kind and the
    // listed fragments are checked, not the whole statement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchPlan plan = BuildSearchSql(c.in);
        EXPECT_EQ(plan.kind, c.kind);
        for (const QString& part : c.contains) EXPECT_TRUE(plan.sql.contains(part)) << plan.sql.toStdString();
    }
    // One full statement is pinned exactly: the fixed select list from tbm_oper_his, then city_id,
    // state = '1', the ework_id condition and the ordering by ework_id.
    const SearchPlan full = BuildSearchSql(with([](SearchInput& i) { i.byOrderId = true; i.orderId = "012612000001"; }));
    EXPECT_EQ(full.sql.toStdString(),
              "select distinct ask_id,ework_id,to_char(action_type_id) no,product_id,pay_status,pay_method,initial_type_id, "
              "to_char(protocol_id) no5,addr,to_char(pack_id) no2,sub_oper_id,to_char(old_product_id) no4,user_name, site_id, "
              "sel_num ,install_flag from tbm_oper_his where city_id='01' and state = '1' and ework_id = '012612000001' "
              "order by ework_id");
}

// ---- order list -------------------------------------------------------------------------------

TEST(OrderList, ColoursAgreementAndServices) {
    // Statuses "1" and "6" share blue, and "2", "4" and "5" share the same light blue; "9" has no
    // colour, so PayStatusColour returns an empty optional for it.
    const QList<QPair<QString, std::optional<QColor>>> colours = {
        {"0", QColor(255, 0, 0)},     {"1", QColor(0, 0, 255)},     {"6", QColor(0, 0, 255)},     {"3", QColor(0, 255, 255)},
        {"2", QColor(166, 202, 240)}, {"4", QColor(166, 202, 240)}, {"5", QColor(166, 202, 240)}, {"9", std::nullopt},
    };
    for (const auto& [status, colour] : colours) EXPECT_EQ(PayStatusColour(status), colour) << status.toStdString();
    EXPECT_EQ(FeeStateColour("1"), QColor(0, 0, 255));
    EXPECT_EQ(FeeStateColour("0"), QColor(255, 0, 0));

    // The agreement number goes inside "第…号协议"; a non-empty second argument is appended in
    // parentheses, and an empty one leaves them out.
    EXPECT_EQ(AgreementText("7001", "XY-2026-01"), "第7001号协议(XY-2026-01)");
    EXPECT_EQ(AgreementText("7002", ""), "第7002号协议");

    // Each pair is a service and a flag: flag "1" lands in added, "2" in removed and "0" in
    // neither, and each id is written with a leading comma, so added is ",12,15".
    const ServiceLists lists = BuildServiceLists({{"12", "1"}, {"15", "1"}, {"20", "2"}, {"30", "0"}});
    EXPECT_EQ(lists.added, ",12,15");
    EXPECT_EQ(lists.removed, ",20");
    // 38 and 41 count as data products and 42 does not; only these three values are checked.
    EXPECT_TRUE(IsDataProduct("38"));
    EXPECT_TRUE(IsDataProduct("41"));
    EXPECT_FALSE(IsDataProduct("42"));
}

// ---- fee rows ---------------------------------------------------------------------------------

TEST(FeeRows, ServiceRowCellsAndDeposits) {
    // A due of "200.00" shows as "200" and, with no discount, favour is 0 and fact equals due; the
    // way code "01" shows through names() as "营业前台收费", and print flag "1" shows as "是".
    const FeeRow r = ServiceRow("1002", "初装费", "200.00", "1", "01", names);
    EXPECT_EQ(s(r.cells()), s({"初装费", "200", "0", "200", "1002", "营业前台收费", "是", "01", "1", "0", "未缴", "0", "1", "", "1"}));

    // Two deposit rows of one item make one row with both amounts; the left list follows.
    QList<FeeRow> rows = {row("1002", "200")};
    // prices runs parallel to rows; MergeDeposit may change either list.
    QList<Money> prices = {Money::fromYuan(200)};
    // The first 1155 deposit adds a row and returns true; the second 1155 row returns false,
    // because it is summed into that row: 200 + 100.5 = 300.5. The merged row keeps way "01"
    // although both inputs said "03", and it carries the note "押金".
    EXPECT_TRUE(MergeDeposit(rows, prices, {"1155", "200", "押金", "手机押金", "1", "03"}, names));
    EXPECT_FALSE(MergeDeposit(rows, prices, {"1155", "100.5", "押金", "手机押金", "1", "03"}, names));
    EXPECT_EQ(s(summary(rows)), "1002:200/0/200/01 1155:300.5/0/300.5/01/押金");
    // A 1002 row that is already listed returns false and adds its 10 to prices[0], so 200 becomes
    // 210.
    EXPECT_FALSE(MergeDeposit(rows, prices, {"1002", "10", "", "初装费", "1", "01"}, names));
    EXPECT_EQ(prices.first().fenText(), "210");
    // Another item keeps its own collection way.
    MergeDeposit(rows, prices, {"1170", "50", "", "设备押金", "0", "02"}, names);
    // Item 1170 is not merged into the deposit, so it keeps its own way "02", and its print flag
    // "0" reads "否".
    EXPECT_EQ(rows.last().way, "02");
    EXPECT_EQ(rows.last().printText(), "否");
}

TEST(FeeRows, SavedAndDataRows) {
    // Two saved rows with code 1002 become one: fact is 160 + 20 = 180, due is 200 + 0 and favour
    // is 40 + 0. The state text of each merged row follows its own input, "已缴" for the first and
    // "未缴" for 1003.
    const QList<FeeRow> saved = SavedRows({{"1002", "160", "200", "40", "01", "1", "1", "初装费"},
                                           {"1002", "20", "0", "0", "01", "1", "1", "初装费"},
                                           {"1003", "15", "15", "0", "02", "0", "0", "程控功能费"}},
                                          names);
    EXPECT_EQ(s(summary(saved)), "1002:200/40/180/01 1003:15/0/15/02");
    EXPECT_EQ(saved[0].stateText(), "已缴");
    EXPECT_EQ(saved[1].stateText(), "未缴");

    // plans maps a plan code to its display name; only code "1" has one, and that name shows in
    // the data row's cells.
    auto plans = [](const QString& p) { return p == "1" ? QString("按月结算") : QString(); };
    // In the row input, 1010's "1" gives way "01" and 1011's "2" gives way "02" (下月收取).
    const QList<DataFeeRow> data = DataRows({{"1010", "1", "1", "100", "200", "开通费", "1"}, {"1011", "2", "1", "80", "3000", "月租费", "1"}},
                                            "01", names, plans);
    EXPECT_EQ(s(data[1].cells()), s({"月租费", "3000", "0", "3000", "1011", "下月收取", "按月结算", "80", "是", "未缴", "02", "1", "0",
                                     "0", "1", "1", "1"}));
    EXPECT_EQ(data[0].way, "01");
    // The same 1011 row with "03" instead of "01" as the second argument falls back to way "01".
    EXPECT_EQ(DataRows({{"1011", "2", "1", "80", "3000", "月租费", "1"}}, "03", names, plans)[0].way, "01");
    // due adds both rows, 200 + 3000 = 3200, while deal takes only the way-01 row, 200.
    const Totals t = ComputeTotals(data);
    EXPECT_EQ(t.due.fenText(), "3200");
    EXPECT_EQ(t.deal.fenText(), "200");
}

// ---- totals -----------------------------------------------------------------------------------

TEST(Totals, FreeRowsCountNowhereAndSumsAreExact) {
    // Worked totals: due = 0.1 + 0.2 + 10 + 7 = 17.3, leaving out the free way-05 row of 999. Fact
    // uses row 4's 6 in place of its 10, so 13.3, and favour is 4. Deal counts only unpaid way-01
    // rows, 0.1 + 0.2 = 0.3: it leaves out the way-02 row and the paid row 5.
    QList<FeeRow> rows = {row("1", "0.1"), row("2", "0.2"), row("3", "999", "05"), row("4", "10", "02")};
    rows[3].favour = Money::fromYuan(4);
    rows[3].fact = Money::fromYuan(6);
    FeeRow paid = row("5", "7");
    paid.state = "1";
    rows << paid;
    const Totals t = ComputeTotals(rows);
    EXPECT_EQ(t.due.fenText(), "17.3");
    EXPECT_EQ(t.fact.fenText(), "13.3");
    EXPECT_EQ(t.favour.fenText(), "4");
    EXPECT_EQ(t.deal.fenText(), "0.3");
}

// ---- supplementary items ---------------------------------------------------------------------

struct Facts : OrderFacts {
    // Facts fakes every OrderFacts query with a settable field. guarantee defaults to "1" and
    // polarity and green to "0", so a case sets only what it tests, and each accessor records its
    // name in asked.
    std::optional<QString> prepaid, months;
    QString install, attr8, sound, third, guarantee = "1", polarity = "0", cls, green = "0";
    // Records which facts the rules asked for, so a case can require that none were read.
    QSet<QString> asked;
    std::optional<QString> prepaidValue() override { asked << "prepaid"; return prepaid; }
    std::optional<QString> prepaidMonths() override { asked << "months"; return months; }
    QString installFlag() override { asked << "install"; return install; }
    QString siteAttr8() override { asked << "attr8"; return attr8; }
    QString changeSound() override { asked << "sound"; return sound; }
    QString thirdNote() override { asked << "third"; return third; }
    QString guaranteeCount() override { asked << "guarantee"; return guarantee; }
    QString polarityCount() override { asked << "polarity"; return polarity; }
    QString customerClass() override { asked << "class"; return cls; }
    QString greenCount() override { asked << "green"; return green; }
};

// Worked results: install flag 8 in city 01 swaps 1004 for a 工料费 row 1001 of 50, but not in city
// 03. Polarity "1" adds 1169 at 1000, and an empty polarity count adds nothing. The 1165 floor
// raises only the first row, 30 to 100. Class 02 on product 101 sets 1004 to 30 and 1168 to 80.
// The green channel turns the 600 prepaid row into 720 with 12 months.
TEST(Supplementary, StepSevenTable) {
    struct Case {
        const char* what;
        // The second field of the OrderKey is the action type, which the loop below compares with
        // "74" and "35".
        OrderKey order;
        std::function<void(Facts&)> facts;
        QList<FeeRow> rows;
        const char* want;
    };
    // Two way-01 rows that several cases start from; a case that expects them unchanged shows that
    // no rule touched them.
    const QList<FeeRow> phone = {row("1002", "200"), row("1004", "30")};
    const QList<Case> cases = {
        {"nothing applies", {"01", "1", "1", ""}, [](Facts&) {}, phone, "1002:200/0/200/01 1004:30/0/30/01"},
        {"prepaid row", {"03", "1", "29", ""}, [](Facts& f) { f.prepaid = "600"; }, {},
         "1129:600/0/600/01/1"},
        {"city 01 with install flag 8: 1004 goes, 工料费 50", {"01", "1", "1", ""}, [](Facts& f) { f.install = "8"; }, phone,
         "1002:200/0/200/01 1001:50/0/50/01/1"},
        {"install flag 8 outside city 01", {"03", "1", "1", ""}, [](Facts& f) { f.install = "8"; }, phone,
         "1002:200/0/200/01 1004:30/0/30/01"},
        {"action type 74 adds nothing",
         {"01", "74", "29", ""},
         [](Facts& f) { f.prepaid = "600"; f.install = "8"; f.sound = "1"; f.third = "01"; f.guarantee = "0"; f.polarity = "1"; },
         phone, "1002:200/0/200/01 1004:30/0/30/01"},
        {"action type 35 adds nothing",
         {"01", "35", "30", ""},
         [](Facts& f) { f.prepaid = "600"; f.install = "8"; f.sound = "1"; f.third = "03"; f.guarantee = "0"; f.polarity = "2"; },
         phone, "1002:200/0/200/01 1004:30/0/30/01"},
        {"number-change notice 02", {"01", "1", "1", ""}, [](Facts& f) { f.sound = "1"; f.third = "02"; }, {}, "1164:30/0/30/01/!"},
        {"number-change notice without a known fee", {"01", "1", "1", ""}, [](Facts& f) { f.sound = "1"; f.third = "09"; }, {}, ""},
        {"guarantee on record", {"01", "1", "30", ""}, [](Facts& f) { f.guarantee = "1"; }, {}, ""},
        {"reverse polarity", {"01", "1", "1", ""}, [](Facts& f) { f.polarity = "1"; }, {}, "1169:1000/0/1000/01/1"},
        {"a failed polarity count adds nothing", {"01", "1", "1", ""}, [](Facts& f) { f.polarity = ""; }, {}, ""},
        {"prepayment floor 100", {"01", "1", "1", ""}, [](Facts& f) { f.attr8 = "1"; }, {row("1165", "30"), row("1165", "20")},
         "1165:100/0/100/01 1165:20/0/20/01"},
        {"customer class 02 on product 101", {"01", "5", "101", ""}, [](Facts& f) { f.cls = "02"; },
         {row("1004", "50"), row("1168", "300")}, "1004:30/0/30/01 1168:80/0/80/01"},
        {"green channel on the prepaid row",
         {"01", "1", "35", ""},
         [](Facts& f) { f.prepaid = "600"; f.months = "12"; f.green = "1"; },
         {},
         "1129:720/0/720/01/1"},
        {"product change 1 to 30, class 01",
         {"01", "5", "30", "1"},
         [](Facts& f) { f.cls = "01"; },
         {row("1005", "50"), row("1001", "60"), row("1004", "10")},
         "1005:200/0/200/01 1001:120/0/120/01 1004:30/0/30/01"},
        {"product change 1 to 30, class 02",
         {"01", "5", "30", "1"},
         [](Facts& f) { f.cls = "02"; f.install = "8"; f.sound = "1"; f.third = "02"; f.guarantee = "0"; },
         {row("1005", "50"), row("1004", "10")},
         "1005:100/0/100/01 1001:50/0/50/01/1 1164:30/0/30/01/! 1167:500/0/500/01/1"},
    };
    // Each case gets a fresh Facts and its own copy of the rows, so neither the recorded questions
    // nor the rows carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Facts f;
        c.facts(f);
        QList<FeeRow> rows = c.rows;
        ApplySupplementaryRules(rows, c.order, f, "营业前台收费");
        EXPECT_EQ(s(summary(rows)), std::string(c.want));
        // For action types 74 and 35 no fact may be asked at all, so the rules return before any
        // query, whatever the facts would have said.
        if (c.order.actionType == "74" || c.order.actionType == "35") {
            EXPECT_TRUE(f.asked.isEmpty());
        }
    }
}

// ---- discounts --------------------------------------------------------------------------------

TEST(Discounts, FourTypesTable) {
    // The item-name function passed to the discount rules, giving "科目" plus the code, as row()
    // does.
    auto itemName = [](const QString& code) { return "科目" + code; };
    struct Case {
        const char* what;
        QList<FeeRow> rows;
        QList<DiscountRule> rules;
        QString ids;
        const char* want;
    };
    // Worked: a 03 rate of 0.2 on 50 gives favour 10 and fact 40. A rate of 0.15 on 33.33 is
    // 4.9995, which rounds half-up to 5. A 02 fixed price of 160 on 200 gives favour 40, and 06
    // makes favour the whole 30. A 07 rule adds its 5 to the due of a listed item (15 to 20), or
    // adds a new way-01 row when the item is not listed.
    const QList<Case> cases = {
        {"03 rate 0.2 on 50", {row("1004", "50")}, {{"41", "1004", "0.2", "03", "1", "八折"}}, "41", "1004:50/10/40/01"},
        {"03 rate rounds half-up to the fen", {row("1004", "33.33")}, {{"41", "1004", "0.15", "03", "1", "r"}}, "41",
         "1004:33.33/5/28.33/01"},
        {"02 fixed price", {row("1002", "200")}, {{"40", "1002", "160", "02", "1", "r"}}, "40", "1002:200/40/160/01"},
        {"06 free", {row("1004", "30")}, {{"42", "1004", "", "06", "1", "r"}}, "42", "1004:30/30/0/01"},
        {"07 addition to a listed item", {row("1003", "15")}, {{"43", "1003", "5", "07", "1", "r"}}, "43", "1003:20/0/20/01"},
        {"07 for an item not listed adds one row", {row("1002", "200")}, {{"12", "1170", "300", "07", "1", "r"}}, "12",
         "1002:200/0/200/01 1170:300/0/300/01"},
        // The rule ids compare as text: "44" lies between "2" and "9", so the row's amount is locked.
        {"07 named twice adds one row",
         {},
         {{"44", "1170", "300", "07", "1", "r"}, {"44", "1170", "300", "07", "1", "r"}},
         "44",
         "1170:600/0/600/01/9"},
        {"07 of 1157 is free and unprinted, rule ids 2-9 lock the amount", {}, {{"3", "1157", "50", "07", "4", "r"}}, "3",
         "1157:50/0/50/05/9"},
        {"discount-generated rows go first", {row("1156", "300"), row("1144", "100"), row("1002", "200")}, {}, "", "1002:200/0/200/01"},
        {"a rule of item 1155 changes no row", {row("1155", "300")}, {{"98", "1155", "0", "06", "4", "r"}}, "98", "1155:300/0/300/01"},
        {"rate after a fixed price adds to the discount",
         {row("1002", "200")},
         {{"40", "1002", "150", "02", "1", "a"}, {"41", "1002", "0.1", "03", "1", "b"}},
         "40,41",
         "1002:200/70/130/01"},
    };
    // Each case applies its rules to its own copy of the rows and compares the full summary, row
    // order included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<FeeRow> rows = c.rows;
        ApplyDiscountRules(rows, c.rules, c.ids, itemName, names);
        EXPECT_EQ(s(summary(rows)), std::string(c.want));
    }
    // The picker gets one entry per rule id, so the two rules under id 40 give one entry, and 41
    // is the second. names joins each id's text, each followed by ";".
    QList<FeeRow> rows = {row("1002", "200")};
    const DiscountResult r =
        ApplyDiscountRules(rows, {{"40", "1002", "160", "02", "1", "初装费八折"}, {"40", "1003", "0", "06", "1", "初装费八折"},
                                  {"41", "1004", "0", "06", "1", "免调测费"}},
                           "40,41", itemName, names);
    ASSERT_EQ(r.pickerItems.size(), 2);
    EXPECT_EQ(r.pickerItems[1].second, "41");
    EXPECT_EQ(r.names, "初装费八折;免调测费;");
}

// ---- edits --------------------------------------------------------------------------------------

TEST(Edits, AmountsWaysAndDeletion) {
    // Editing 1144's fact to 250 sets both its due and its fact, and the 1158 row that follows it
    // is recomputed from 20 to 40. At 99.9 or -300 the 1158 fact drops to 0.
    QList<FeeRow> rows = {row("1144", "100"), row("1158", "20"), row("1002", "200"), row("1156", "300")};
    EXPECT_TRUE(ApplyFactAmount(rows, 0, "250"));
    EXPECT_EQ(s(summary(rows).mid(0, 2)), "1144:250/0/250/01 1158:40/0/40/01");
    EXPECT_TRUE(ApplyFactAmount(rows, 0, "99.9"));
    EXPECT_EQ(rows[1].fact.fenText(), "0");
    EXPECT_TRUE(ApplyFactAmount(rows, 0, "-300"));
    EXPECT_EQ(rows[1].fact.fenText(), "0");
    // On an ordinary row the due stays and favour takes the difference: 200 - 150.5 = 49.5. On
    // 1156 the due rises to 500 along with the fact.
    EXPECT_TRUE(ApplyFactAmount(rows, 2, "150.5"));
    EXPECT_EQ(summary(rows)[2], "1002:200/49.5/150.5/01");
    EXPECT_TRUE(ApplyFactAmount(rows, 3, "500"));
    EXPECT_EQ(summary(rows)[3], "1156:500/0/500/01");
    // Text that is not a number, or empty text, returns false and leaves the row as it was.
    EXPECT_FALSE(ApplyFactAmount(rows, 2, "12a"));
    EXPECT_FALSE(ApplyFactAmount(rows, 2, ""));
    EXPECT_EQ(summary(rows)[2], "1002:200/49.5/150.5/01");
    // 1144 without a 1158 row is an ordinary item.
    QList<FeeRow> alone = {row("1144", "100")};
    ApplyFactAmount(alone, 0, "80");
    EXPECT_EQ(summary(alone)[0], "1144:100/20/80/01");

    // The amount is locked by note "9", by item 1155, or by action type 74 for every row.
    FeeRow note9 = row("1157", "50");
    note9.note = "9";
    EXPECT_FALSE(AmountEditable(note9, "1"));
    EXPECT_FALSE(AmountEditable(row("1155", "1"), "1"));
    EXPECT_FALSE(AmountEditable(row("1002", "1"), "74"));
    EXPECT_TRUE(AmountEditable(row("1002", "1"), "1"));
    // Row 1165 never has a movable way, and with action type 54 the third argument decides: "4"
    // locks the way and "1" allows a change.
    EXPECT_FALSE(WayEditable(row("1165", "1"), "1", "1"));
    EXPECT_FALSE(WayEditable(row("1002", "1"), "54", "4"));
    EXPECT_TRUE(WayEditable(row("1002", "1"), "54", "1"));
    EXPECT_FALSE(PrintEditable(row("1131", "1")));

    // With the flag true, free way-05 rows are skipped, and with false they move too. Each moved
    // row also takes the given way name.
    QList<FeeRow> ways = {row("1", "1", "01"), row("2", "1", "05"), row("3", "1", "03")};
    MoveAllTo(ways, "02", "下月收取", true);  // N4
    EXPECT_EQ(s(summary(ways)), "1:1/0/1/02 2:1/0/1/05 3:1/0/1/02");
    MoveAllTo(ways, "03", "装维收费", false);  // N5 moves the free row too
    EXPECT_EQ(s(summary(ways)), "1:1/0/1/03 2:1/0/1/03 3:1/0/1/03");
    ways[1].way = "05";
    MoveAllTo(ways, "01", "营业前台收费", true);  // N7
    EXPECT_EQ(ways[1].way, "05");
    EXPECT_EQ(ways[0].wayName, "营业前台收费");

    // DeleteRefusal returns a message number; 1002 with basic "1" is refused with 31, and 1131
    // with basic "0" gets 0.
    EXPECT_EQ(DeleteRefusal(row("1002", "1")), 31);
    EXPECT_EQ(DeleteRefusal(row("1131", "1", "01", "0")), 0);

    // ApplyPrepaymentFloor changes nothing and returns false for "0"; for "1" it raises the 1165
    // row from 80 to 100.
    QList<FeeRow> floor = {row("1165", "80")};
    EXPECT_FALSE(ApplyPrepaymentFloor(floor, "0"));
    EXPECT_TRUE(ApplyPrepaymentFloor(floor, "1"));
    EXPECT_EQ(summary(floor)[0], "1165:100/0/100/01");
}

}  // namespace

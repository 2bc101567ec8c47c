// The discount exclusion check against the recorded payment plans of an order.
#include "dialogs_fixture.h"

#include "common/discountexclusion.h"

using common::DiscountExclusionCheck;
using dialogstest::DialogTest;

namespace {

class DiscountExclusion : public DialogTest {};

TEST_F(DiscountExclusion, OrdersWithoutRecordedPlansAcceptEveryDiscount) {
    for (const char* rule : {"5", "50", "60", "98"}) {
        EXPECT_TRUE(DiscountExclusionCheck("01E001", "01", nullptr, true, rule)) << rule;
        EXPECT_TRUE(DiscountExclusionCheck("  ", "01", nullptr, true, rule)) << rule;
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(DiscountExclusion, TheClashingRuleIsNamedWithItsPlan) {
    // Rule 60 excludes plans 701 and 702; the order holds 702 (701 is withdrawn), so the second
    // rule clashes.
    EXPECT_FALSE(DiscountExclusionCheck(" 01E002 ", "01", nullptr, true, "60"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "提示信息");
    EXPECT_EQ(dialogs.shown()[0].text, "话费包月和后付费套餐不能同时享受！");
    EXPECT_EQ(dialogs.shown()[0].icon, ui::Icon::Information);

    EXPECT_FALSE(DiscountExclusionCheck("01E002", "01", nullptr, false, "60"));
    EXPECT_EQ(dialogs.shown().size(), 1u) << "no message without showMessage";
    // Rule 50 excludes 702 only in city 02.
    EXPECT_TRUE(DiscountExclusionCheck("01E002", "01", nullptr, true, "50"));
    // An order number with a quote is found, not a broken statement.
    EXPECT_FALSE(DiscountExclusionCheck("01E'3", "01", nullptr, false, "60"));
}

TEST_F(DiscountExclusion, AFailedReadLetsTheDiscountPass) {
    TGloble::addresses().PUBAddr = "127.0.0.1:1";
    EXPECT_TRUE(DiscountExclusionCheck("01E002", "01", nullptr, true, "60"));
    EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace

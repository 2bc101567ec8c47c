/*
 * Works out an order's payment statuses, runs the checks made before a commit, and builds the
 * request fields and summary texts for committing charges. The status functions read only the list
 * of collection ways, which WaysOf takes from the fee rows. That status then drives PaidFlag, and
 * through it both CommitLines (what is sent) and MarkPaid (what the rows show afterwards), so both
 * need the same status. Each check returns nothing to pass, or else a refusal text or message
 * number. BatchTakes accepts an order of the login site exactly when StatusRefusal would give 0
 * for it.
 */
#include "chargerules.h"

#include "common/messages.h"

namespace charging {

namespace {

bool any(const QStringList& ways, const char* way) { return ways.contains(QLatin1String(way)); }

bool oneOf(const QString& value, std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (value == QLatin1String(v)) return true;
    return false;
}

// The whole yuan of an amount (the part before the point).
qint64 wholeYuan(Money m) { return m.micros() / Money::kScale; }

}  // namespace

QString NewPayStatus(CommitMode mode, const QStringList& ways) {
    // In Collect mode, one line off the counter way makes the order "2"; an empty list gives "1".
    if (mode == CommitMode::Collect) {
        for (const QString& w : ways)
            if (w != kWayCounter) return QStringLiteral("2");
        return QStringLiteral("1");
    }
    // In Save mode the tests run in this order, so "01" wins over all, "03" over "04", and "04"
    // over "02". {"02","04"} gives "5", {"03","04"} gives "4", and an empty list gives "1".
    if (any(ways, "01")) return QStringLiteral("0");
    const bool next = any(ways, "02"), team = any(ways, "03"), after = any(ways, "04");
    if (team) return QStringLiteral("4");
    if (after) return QStringLiteral("5");
    if (next) return QStringLiteral("3");
    return QStringLiteral("1");
}

QString SentPayStatus(const QString& computed, const QStringList& ways) {
    return any(ways, "04") ? QStringLiteral("2") : computed;
}

QString ExceptPayStatus(const QStringList& ways) {
    return any(ways, "01") ? NewPayStatus(CommitMode::Collect, ways) : NewPayStatus(CommitMode::Save, ways);
}

QString PaidFlag(const QString& newStatus, const QString& way) {
    if (newStatus == QLatin1String("1")) return QStringLiteral("1");
    if (newStatus == QLatin1String("2")) return way == kWayCounter ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("0");
}

QStringList WaysOf(const QList<FeeRow>& rows) {
    QStringList ways;
    for (const FeeRow& r : rows) ways << r.way;
    return ways;
}

QStringList WaysOf(const QList<DataFeeRow>& rows) {
    QStringList ways;
    for (const DataFeeRow& r : rows) ways << r.way;
    return ways;
}

bool StaffRestricted(const QString& cityId, const QString& staffCount, const QStringList& ways) {
    // Only city "05" is limited, and a trimmed staff count of "1" lifts the limit. City "05",
    // count "0" and ways {"01","02"} give true; an empty way list gives false.
    if (cityId != QLatin1String("05") || staffCount.trimmed() == QLatin1String("1")) return false;
    for (const QString& w : ways)
        if (w != kWayCounter) return true;
    return false;
}

std::optional<QString> FixedLinePrepaymentRefusal(const QList<FeeRow>& rows, const QString& actionType,
                                                  const QString& siteAttr8) {
    // Without a 1165 row nothing is checked; the minimum applies only to the first such row and
    // only for action type "1".
    const int first = IndexOfCode(rows, QStringLiteral("1165"));
    if (first < 0) return std::nullopt;
    if (actionType == QLatin1String("1")) {
        const bool hundred = siteAttr8 == QLatin1String("1");
        if (rows[first].fact < Money::fromYuan(hundred ? 100 : 50))
            return hundred ? QStringLiteral("固话预存费用必须为大于或等于100") : QStringLiteral("固话预存费用必须为大于或等于50");
    }
    // The multiple test runs for every action type on the full amount, so any fraction fails: 150
    // passes, while 75 or 100.5 is refused. For a new installation, 40 gets the minimum message
    // before this test.
    const qint64 fifty = Money::fromYuan(50).micros();
    for (const FeeRow& r : rows)
        if (r.code == QLatin1String("1165") && r.fact.micros() % fifty != 0) return QStringLiteral("固话预存费用必须为50的整数倍");
    return std::nullopt;
}

bool PrepaidPhsRulesApply(const QList<FeeRow>& rows, const QString& product, const QString& actionType) {
    return product == QLatin1String("4") && actionType == QLatin1String("1") && IndexOfCode(rows, QStringLiteral("1163")) < 0;
}

std::optional<QString> PrepaidPhsRefusal(const QList<FeeRow>& rows, const QString& product, const QString& actionType,
                                         const PrepaidPhsFacts& facts) {
    if (!PrepaidPhsRulesApply(rows, product, actionType)) return std::nullopt;
    Money sum;
    for (const FeeRow& r : rows)
        if (r.code == QLatin1String("1059")) sum += r.fact;
    const qint64 p = wholeYuan(sum);
    if (p < 50) return QStringLiteral("新装预付费小灵通,预存话费不能小于50元！");
    // The tests run in order, so 50 to 100 and anything from 600 up pass the multiple test while
    // 250 is refused. A partner number with 250 gets the multiple-of-100 message, not the 300 one.
    if (p > 100 && p < 600 && p % 100 != 0)
        return QStringLiteral("新装预付费小灵通,预存话费在100元到600元之间的金额必须是100的整数倍！");
    // The 事事通 minimum is tested only when the order is not a partner number.
    if (facts.partnerNumber) {
        if (p < 300) return QStringLiteral("用户是666优惠搭档号码，预存话费必须是300或300以上元！");
    } else if (facts.initPayFlag.trimmed() == QLatin1String("6") && facts.favourId.trimmed() == QLatin1String("47") && p < 200) {
        return QStringLiteral("用户享受了事事通优惠，预存话费必须是200或200以上元！");
    }
    return std::nullopt;
}

int StatusRefusal(CommitMode mode, const QString& payStatus, const QString& finishFlag) {
    const bool collect = mode == CommitMode::Collect;
    // The status is tested before the finish flag, so status "3" with finish flag "1" gives 3 or
    // 17. Any other status, such as "0" or empty, falls through to the flag.
    if (payStatus == QLatin1String("1")) return collect ? 2 : 16;
    if (payStatus == QLatin1String("2")) return 44;
    if (payStatus == QLatin1String("3")) return collect ? 3 : 17;
    if (payStatus == QLatin1String("4")) return collect ? 4 : 18;
    if (payStatus == QLatin1String("5")) return collect ? 5 : 19;
    if (payStatus == QLatin1String("6")) return collect ? 6 : 20;
    if (finishFlag == QLatin1String("1")) return collect ? 7 : 21;
    return 0;
}

bool BatchTakes(const QString& site, const QString& loginSite, const QString& payStatus, const QString& finishFlag) {
    return site == loginSite && !oneOf(payStatus, {"1", "2", "3", "4", "5", "6"}) && finishFlag != QLatin1String("1");
}

QString PartnerMessage(int n) {
    const QString q = QStringLiteral("\"公务伴侣\"");
    switch (n) {
    case 1: return q + QStringLiteral("协议用户只能享受") + q + QStringLiteral("赠机优惠，确认后再保存!");
    case 2: return q + QStringLiteral("协议用户必须享受") + q + QStringLiteral("优惠后才能保存!");
    default: return QStringLiteral("只有") + q + QStringLiteral("协议用户才能享受") + q + QStringLiteral("赠机优惠，确认后再保存!");
    }
}

std::optional<QString> PartnerRefusal(const QString& actionType, const PartnerFacts& f) {
    if (actionType != QLatin1String("1")) return std::nullopt;
    const bool giftChosen = f.ruleChosen && f.chosenFavourId.trimmed() == QLatin1String("73");
    // With no agreement, or a trimmed agreement type other than 5, 6 or 10, the order is refused
    // only when the gift discount 73 was chosen.
    if (f.agreementNo.trimmed().isEmpty()) {
        if (giftChosen) return PartnerMessage(3);
        return std::nullopt;
    }
    if (!oneOf(f.agreementType.trimmed(), {"5", "6", "10"})) {
        if (giftChosen) return PartnerMessage(3);
        return std::nullopt;
    }
    // With a qualifying agreement, a chosen rule must be 73; with no rule chosen, the order's own
    // discounts must hold the gift.
    if (f.ruleChosen) {
        if (!giftChosen) return PartnerMessage(1);
        return std::nullopt;
    }
    if (!f.orderHoldsGift) return PartnerMessage(2);
    return std::nullopt;
}

QList<QPair<int, QString>> CommitFields(const CommitInput& in) {
    // Fields 1 to 24 come once each, then seven per line, so two lines give 38 pairs. FIELD4 and
    // FIELD8 both carry the staff id, FIELD20 repeats the trimmed fact charge, and FIELD24 is "1"
    // when an agreement id is given.
    QList<QPair<int, QString>> f = {
        {1, in.order},
        {2, QStringLiteral("0")},
        {3, in.askId},
        {4, in.staffId},
        {5, in.site},
        {6, in.toCharge.trimmed()},
        {7, in.factCharge.trimmed()},
        {8, in.staffId},
        {9, QStringLiteral("+")},
        {10, in.payWay},
        {11, QStringLiteral("0")},
        {12, QString()},
        {13, QString()},
        {14, QString()},
        {15, in.cityId},
        {16, in.sentStatus},
        {17, in.ruleId},
        {18, in.hasRules ? QStringLiteral("1") : QStringLiteral("0")},
        {19, in.initialType},
        {20, in.factCharge.trimmed()},
        {21, in.bureauId},
        {22, QStringLiteral("0")},
        {23, in.agreementId},
        {24, in.agreementId.trimmed().isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
    };
    for (const CommitLine& l : in.lines) {
        f.append({25, l.code});
        f.append({26, l.fact});
        f.append({27, l.favour});
        f.append({28, l.due});
        f.append({29, l.way});
        f.append({30, l.paid});
        f.append({31, l.note});
    }
    return f;
}

QList<CommitLine> CommitLines(const QList<FeeRow>& rows, const QString& newStatus) {
    QList<CommitLine> lines;
    // Every line's paid flag comes from PaidFlag with the same status, so an order's lines follow
    // one rule.
    for (const FeeRow& r : rows)
        lines.append({r.code, r.fact.fenText(), r.favour.fenText(), r.due.fenText(), r.way, PaidFlag(newStatus, r.way), r.note});
    return lines;
}

QList<CommitLine> CommitLines(const QList<DataFeeRow>& rows, const QString& newStatus) {
    QList<CommitLine> lines;
    for (const DataFeeRow& r : rows)
        lines.append({r.code, r.fact.fenText(), r.favour.fenText(), r.due.fenText(), r.way, PaidFlag(newStatus, r.way), r.note});
    return lines;
}

void MarkPaid(QList<FeeRow>& rows, const QString& newStatus) {
    for (FeeRow& r : rows) {
        // Lines whose paid flag is not "1" keep their state and thisCommit unchanged.
        if (PaidFlag(newStatus, r.way) != QLatin1String("1")) continue;
        r.state = QStringLiteral("1");
        r.thisCommit = QStringLiteral("1");
    }
}

void MarkPaid(QList<DataFeeRow>& rows, const QString& newStatus) {
    for (DataFeeRow& r : rows) {
        if (PaidFlag(newStatus, r.way) != QLatin1String("1")) continue;
        r.state = QStringLiteral("1");
        r.thisCommit = QStringLiteral("1");
    }
}

QString BatchSummary(CommitMode mode, const QString& askId, const QStringList& orders) {
    using common::ChargeMessage;
    const QChar nl = QLatin1Char('\n');
    // The application id follows message 34 directly; with no orders, the line between messages 35
    // and 36 is empty.
    return ChargeMessage(mode == CommitMode::Collect ? 9 : 22) + nl + QLatin1Char(' ') + nl + ChargeMessage(34) + askId +
           QStringLiteral("中") + nl + ChargeMessage(35) + nl + orders.join(nl) + nl + ChargeMessage(36);
}

QString BatchPrintQuestion() {
    using common::ChargeMessage;
    return QStringList{ChargeMessage(37), ChargeMessage(38), ChargeMessage(39), ChargeMessage(40)}.join(QLatin1Char('\n'));
}

QList<QPair<int, QString>> ExceptFields(const QString& order, const QString& status, const QString& toCharge,
                                        const QString& factCharge, const QList<FeeRow>& rows) {
    // Five fixed pairs come first, then seven per row. FIELD11 and FIELD12 both carry the fact
    // charge, and FIELD7 is "1" only on counter rows.
    QList<QPair<int, QString>> f = {{1, order}, {2, status}, {10, toCharge}, {11, factCharge}, {12, factCharge}};
    for (const FeeRow& r : rows) {
        f.append({3, r.payRecord});
        f.append({4, r.code});
        f.append({5, r.way});
        f.append({6, r.fact.fenText()});
        f.append({7, r.way == kWayCounter ? QStringLiteral("1") : QStringLiteral("0")});
        f.append({8, r.due.fenText()});
        f.append({9, r.favour.fenText()});
    }
    return f;
}

}  // namespace charging

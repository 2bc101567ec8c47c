// The charging counter's server work.
//
// Order search: the charging screen's select on tbm_oper_his by application number, order
// number, business number and user-name substring, sent through the gateway as the screen
// sends it, over a city of 1,000,000 orders against the same search over a city of 1,000
// orders (two databases, same schema, demo city and generator). The keyed searches must stay
// within 3x; the substring search scans the city and reports its own figure.
//
// Selecting an order with 50 fee items: the SQL reads a selection makes (discount lookup,
// user, account, additional services, pay records, deposits, the supplementary-item reads)
// plus the fee service MBM_04_0028, each through its own gateway object as the screen does (the
// reads on the joined connection, the fee service on a connection of its own), against one raw
// MBM_04_0028 call on an open connection.
#include "atmi/atmi.h"
#include "fml/fields.h"
#include "gateway/tgloble.h"
#include "log.h"
#include "ratio_main.h"
#include "test_server.h"

#include <QCoreApplication>
#include <QDir>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

// A city of n orders (city 01, besides the demo orders): two orders per application, user
// names 用户0000001 ..., numbers 80000001 ..., one insert of a recursive sequence.
std::string ordersSql(long n) {
    return "insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, user_id, "
           "action_type_id, product_id, pack_id, sub_oper_id, user_name, addr, sel_num, pay_status, pay_method, "
           "initial_type_id, install_flag, accept_date, state)\n"
           "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
           std::to_string(n) +
           ")\n"
           "select '01' || printf('%010d', i), '01A' || printf('%09d', i / 2), '01', '01000001', '01000011', "
           "'010001', 2000000 + i, 1 + (i % 5), case i % 3 when 0 then 1 when 1 then 3 else 29 end, "
           "nullif(i % 4, 0), '新装', '用户' || printf('%07d', i), '测试路' || i || '号', "
           "'8' || printf('%07d', i), '0', '01', '01', '1', '2026-12-12 10:00:00', '1' from n;\n";
}

std::string writeFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

testsupport::TestServer& city(long orders) {
    static std::map<long, std::unique_ptr<testsupport::TestServer>> servers;
    auto& s = servers[orders];
    if (!s) {
        server::setLogLevel(server::LogLevel::Warn);
        const std::string dir = testsupport::makeTempDir();
        testsupport::TestServer::Options o;
        o.fixtures = {testsupport::sourcePath("db/demo.sql"),
                      writeFile(dir, "orders.sql", ordersSql(orders)),
                      testsupport::sourcePath("bench/charging_fifty_items.sql")};
        s = std::make_unique<testsupport::TestServer>(std::move(o));
        static bool inTempDir = [] {
            QDir::setCurrent(QString::fromStdString(testsupport::makeTempDir()));
            return true;
        }();
        (void)inTempDir;
    }
    return *s;
}

constexpr long kSmall = 1000, kLarge = 1000000;

// The charging screen's order search, as it builds it.
QString searchSql(const QString& condition) {
    return QStringLiteral(
               "select distinct ask_id,ework_id,to_char(action_type_id) no,product_id,pay_status,pay_method,"
               "initial_type_id, to_char(protocol_id) no5,addr,to_char(pack_id) no2,sub_oper_id,"
               "to_char(old_product_id) no4,user_name, site_id, sel_num ,install_flag from tbm_oper_his "
               "where city_id='01' and state = '1'") +
           condition;
}

// One select through its own gateway object, as the screens run their reads (the process's
// connection stays joined between them); the rows it found.
int select(const QString& addr, const QString& sql) {
    TGloble::TTdeCon q;
    q.setAutoConnect(false);
    q.setWsnAddr(addr);
    q.setSql(sql);
    q.Open();
    const int rows = q.Active() ? q.RecordCount() : -1;
    q.Close();
    return rows;
}

// The process has one client connection: each benchmark starts and ends without one, so that
// its reads join the server it measures.
struct FreshConnection {
    FreshConnection() { atmi::tpterm(); }
    ~FreshConnection() { atmi::tpterm(); }
};

// The search of an order in the middle of the city, by one key.
void Search(benchmark::State& state, long orders, const QString& condition, int expected) {
    const QString addr = QString::fromStdString(city(orders).address());
    const QString sql = searchSql(condition);
    FreshConnection fresh;
    for (auto _ : state) {
        const int rows = select(addr, sql);
        if (rows != expected) {
            state.SkipWithError(("search found " + std::to_string(rows) + " rows").c_str());
            break;
        }
    }
}

QString middleOrder(long n) { return QStringLiteral("01%1").arg(n / 2, 10, 10, QLatin1Char('0')); }
QString middleAsk(long n) { return QStringLiteral("01A%1").arg(n / 4, 9, 10, QLatin1Char('0')); }
QString middleNumber(long n) { return QStringLiteral("8%1").arg(n / 2, 7, 10, QLatin1Char('0')); }

void registerSearches() {
    for (const auto& [prefix, n] : {std::pair{"baseline:", kSmall}, std::pair{"", kLarge}}) {
        const std::string p = prefix;
        benchmark::RegisterBenchmark((p + "charging/search-by-application").c_str(), [n = n](benchmark::State& s) {
            Search(s, n, QStringLiteral(" and ask_id='") + middleAsk(n) + QStringLiteral("'"), 2);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark((p + "charging/search-by-order").c_str(), [n = n](benchmark::State& s) {
            Search(s, n, QStringLiteral(" and ework_id = '") + middleOrder(n) + QStringLiteral("'"), 1);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark((p + "charging/search-by-number").c_str(), [n = n](benchmark::State& s) {
            Search(s, n, QStringLiteral(" and sel_num = '") + middleNumber(n) + QStringLiteral("'"), 1);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
        // 用户0000777 is one order in either city.
        benchmark::RegisterBenchmark((p + "charging/search-by-user-name-substring").c_str(),
                                     [n = n](benchmark::State& s) {
                                         Search(s, n, QStringLiteral(" and user_name like '%0000777%'"), 1);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

// ---------------------------------------------------------------------------------------
// Selecting an order with 50 fee items
// ---------------------------------------------------------------------------------------

const QString kOrder = QStringLiteral("019999000050");

// MBM_04_0028 through a gateway object on the fee listener, as the screen builds the items.
int feeItems(const QString& addr) {
    TGloble::TTdeCon q;
    q.setWsnAddr(addr);
    q.setServiceName(QStringLiteral("MBM_04_0028"));
    for (int n = 1; n <= 9; ++n) q.AddParam(QStringLiteral("FIELD%1").arg(n), TGloble::ptInput);
    for (int n = 10; n <= 14; ++n) q.AddParam(QStringLiteral("FIELD%1").arg(n), TGloble::ptOutput);
    const QString values[] = {QStringLiteral("201"), QStringLiteral("201"), {}, {}, {}, QStringLiteral("批量测试"),
                              {}, QStringLiteral("0"), kOrder};
    for (int i = 0; i < 9; ++i) q.SetParamValue(i, values[i]);
    q.setActive(true);
    int rows = 0;
    if (q.Active()) {
        q.First();
        while (!q.Eof()) {
            for (int c = 9; c <= 13; ++c) benchmark::DoNotOptimize(q.FieldByIndex(c));
            ++rows;
            q.Next();
        }
    }
    q.Close();
    q.Disconnect();
    return rows;
}

void SelectOrder(benchmark::State& state) {
    const QString addr = QString::fromStdString(city(kLarge).address());
    const QString o = kOrder;
    const QString reads[] = {
        // order-level discount lookup
        QStringLiteral("select distinct a.FAVOUR_RULE_ID,b.favour_rule_name,ACCT_ITEM_TYPE_ID from tpm_favour_toll a, "
                       "tpm_favour b  where to_char(a.ACTION_TYPE_ID) = '201' AND to_char(a.PRODUCT_ID) = '201' AND "
                       "a.OBJECT_ID = '01000001' and a.FAVOUR_RULE_ID = b.FAVOUR_RULE_ID and b.OBJECT_ID = '01000001'  "
                       "and b.exp_date >= to_date('2026-12-12 10:00:00', 'yyyy-mm-dd hh24:mi:ss')  and b.eff_date <= "
                       "to_date('2026-12-12 10:00:00', 'yyyy-mm-dd hh24:mi:ss') "),
        QStringLiteral("select user_id from tcm_user where ework_id='") + o + QStringLiteral("' and rownum=1"),
        QStringLiteral("select to_char(a.acct_id) no from tcm_user_acct a, tbm_reso_change b where a.user_id = "
                       "b.user_id and rownum = 1 and b.ework_id='") +
            o + QStringLiteral("'"),
        QStringLiteral("select a.newfunc_id,a.action_flag,b.serv_name from tbm_newfun_info a,tpm_serv b  where "
                       "a.ework_id='") +
            o + QStringLiteral("'  and a.newfunc_id = to_char(b.serv_id) and b.state='1' order by a.newfunc_id "),
        QStringLiteral("select payee_id from tbm_pay_record where ework_id='") + o +
            QStringLiteral("' and state in ('0','5')"),
        QStringLiteral("select a.charge_sub, to_char(nvl(a.charge_money,0)) no1, a.charge_memo, "
                       "b.acct_item_type_name, b.print_flag, b.payment_flag from tbm_phsdeposit a, tpm_acct_item_type "
                       "b where a.ework_id = '") +
            o + QStringLiteral("' and a.charge_sub = b.acct_item_type_id "),
        QStringLiteral("SELECT pay_value * use_months  FROM tbm_user_favour WHERE pay_idea_type = '04'   AND "
                       "action_flag='1'   AND pay_value IS NOT NULL   AND ework_id='") +
            o + QStringLiteral("'"),
        QStringLiteral("select install_flag from tbm_oper_list where ework_id='") + o +
            QStringLiteral("' and state='1'"),
        QStringLiteral("SELECT SUBSTR(SITE_ATTR,8,1) FROM tsm_site_organ WHERE site_id=( SELECT object_id FROM "
                       "trm_mdf_branch WHERE branch_no=(SELECT branch_no FROM tcm_user WHERE ework_id='") +
            o + QStringLiteral("' AND state='1'))"),
        QStringLiteral("select change_sound  from tbm_oper_list where ework_id='") + o +
            QStringLiteral("'   and state='1'"),
        QStringLiteral("select pay_idea_id from tbm_user_favour where ework_id = '") + o +
            QStringLiteral("' and init_pay_flag = '1'  AND action_flag='1' order by seq"),
    };
    FreshConnection fresh;
    for (auto _ : state) {
        for (const QString& sql : reads)
            if (select(addr, sql) < 0) state.SkipWithError("a read failed");
        if (feeItems(addr) != 50) {
            state.SkipWithError("MBM_04_0028 did not give 50 items");
            break;
        }
    }
}

void RawFeeCall(benchmark::State& state) {
    atmi::Client c;
    if (c.open(city(kLarge).address()) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    fml::Buffer request(4096);
    const char* values[] = {"201", "201", "", "", "", "批量测试", "", "0", "019999000050"};
    for (int n = 1; n <= 9; ++n) request.add(fml::FIELD(n), values[n - 1]);
    for (auto _ : state) {
        fml::Buffer reply(8192);
        if (c.call("MBM_04_0028", request, reply, 0) != 0 || reply.occurrences(fml::FIELD(10)) != 50) {
            state.SkipWithError("MBM_04_0028 failed");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerSearches();
    benchmark::RegisterBenchmark("baseline:charging/select-order-50-items", RawFeeCall)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("charging/select-order-50-items", SelectOrder)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return benchratio::run(argc, argv);
}

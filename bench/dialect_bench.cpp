// Cost of rewriting a report query from Oracle SQL to SQLite, against SQLite's own cost of
// compiling the result (sqlite3_prepare_v2 on the real schema) measured in the same run.
#include "dialect/dialect.h"
#include "sqlfunctions.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The fee detail query of the fee detail screen with every condition ticked.
const std::string kFeeDetail =
    "SELECT a.ework_id, a.sel_num,f.staff_name,g.site_name,"
    "       DECODE (fungetuserchrttype (a.ework_id), '0', '乙种', '1', '甲种') user_type,"
    "       a.user_name, d.product_name, e.action_type_name, sum(b.pay_sub_cash) pay_sub_cash,               "
    "       c.acct_item_type_name"
    "  FROM tbm_oper_his a, tbm_pay_info b, tpm_acct_item_type c, tpm_product d, tpm_action_type e, tsm_staff f, "
    "tsm_site_organ g"
    " WHERE a.state = '1' AND a.ework_id = b.ework_id AND b.state = '1' AND b.pay_sub_id = c.acct_item_type_id"
    "   AND a.product_id = d.product_id AND a.action_type_id = e.action_type_id AND b.payee_id = f.staff_id"
    "   AND b.pay_site_id = g.site_id"
    "   AND a.site_id like '01%'"
    "   AND b.pay_date>=to_date('2024-05-01 00:00:00','yyyy-mm-dd hh24:mi:ss')"
    "   AND b.pay_date<=to_date('2024-05-31 23:59:59','yyyy-mm-dd hh24:mi:ss')"
    "   AND b.payee_id='010001'"
    "   AND a.product_id='3'"
    "   AND b.pay_sub_id='1001'"
    "   AND a.action_type_id='1'"
    "   AND b.pay_sub_cash>='0' "
    "   AND a.product_id in (select product_id from tpm_product where substr(attrib,9,1)='3')"
    " and b.sel_num='66010003' and b.city_id='01'"
    " and b.ework_id='012612000003' and b.city_id='01'"
    "   AND b.pay_site_id='01000011'"
    " group by a.ework_id, a.sel_num,'1' ,"
    "       a.user_name, d.product_name, e.action_type_name,"
    "       c.acct_item_type_name,staff_name,site_name"
    " having sum(b.pay_sub_cash)!=0";

// The acceptance daily report.
const std::string kDailyReport =
    "select ework_id, to_char(action_type_id) no1,product_id,to_char(old_product_id) no2,"
    "funGetAccountFromEworkId(ework_id) account,user_name,addr,sel_num, old_num, staff_id,site_id,"
    "to_char(accept_date,'yyyy-mm-dd hh24:mi:ss') nodate,fungetacctnamefromeworkid(ework_id) cust_name,"
    "complete_flag,state,note,total_fee,pay_status  from tbm_oper_his where state='1' and install_flag in "
    "('1','8','0')  and accept_date >= to_date('2024-05-01 00:00:00','yyyy-mm-dd hh24:mi:ss')  and accept_date "
    "<= to_date('2024-05-31 23:59:59','yyyy-mm-dd hh24:mi:ss')  and site_id = '01000011'  and "
    "to_char(action_type_id) = '1' and product_id = '1' order by ework_id";

// An in-memory SQLite database with the dialect and front-office functions installed and the real
// schema executed into it, so prepared statements resolve the real tables and functions; closed on
// destruction.
struct SchemaDb {
    sqlite3* db = nullptr;
    SchemaDb() {
        sqlite3_open(":memory:", &db);
        dialect::install(db);
        server::installFrontOfficeFunctions(db);
        // The schema file is read whole from the source tree and run as one exec.
        std::ifstream in(std::string(ZORVIK_SOURCE_DIR) + "/db/schema.sql");
        std::stringstream schema;
        schema << in.rdbuf();
        sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr);
    }
    ~SchemaDb() { sqlite3_close(db); }
};

// Times translation alone, passing the front-office function list; bytes processed are iterations
// times the query length, so the figure is throughput of input text.
void translateQuery(benchmark::State& state, const std::string& sql) {
    for (auto _ : state) {
        dialect::Translation t = dialect::translate(sql, server::frontOfficeFunctions());
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sql.size()));
}

// Baseline: SQLite compiling the translated text.
void prepareTranslated(benchmark::State& state, const std::string& sql) {
    // Built once on first use and shared by both prepare benchmarks until the process exits.
    static SchemaDb schema;
    // The translation runs once before the loop, so only SQLite's compile of the first translated
    // statement is timed.
    const std::string text = dialect::translate(sql, server::frontOfficeFunctions()).statements.at(0);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // A prepare failure stops the run with SQLite's own message.
        if (sqlite3_prepare_v2(schema.db, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(schema.db));
            break;
        }
        // Each statement is finalized inside the loop so compiled statements do not pile up over
        // the iterations.
        sqlite3_finalize(stmt);
    }
}

// Each query gets a translate and a prepare benchmark, so the rewrite cost can be read against
// SQLite's compile cost.
void BM_TranslateFeeDetail(benchmark::State& s) { translateQuery(s, kFeeDetail); }
void BM_PrepareFeeDetail(benchmark::State& s) { prepareTranslated(s, kFeeDetail); }
void BM_TranslateDailyReport(benchmark::State& s) { translateQuery(s, kDailyReport); }
void BM_PrepareDailyReport(benchmark::State& s) { prepareTranslated(s, kDailyReport); }

// Refusing hostile text: a compound of 20,000 SELECTs (580 KB, beyond the 500 terms SQLite
// takes) and DECODE nested four deep (4 KB that would print as gigabytes).
void refuse(benchmark::State& state, const std::string& sql) {
    // Translates without a function list; a refusal shows as a non-empty error, and a text that
    // translates is reported as a skip.
    for (auto _ : state) {
        dialect::Translation t = dialect::translate(sql);
        if (t.error.empty()) state.SkipWithError("translated");
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sql.size()));
}
// Concatenates n copies of s.
std::string repeated(const std::string& s, int n) {
    std::string r;
    for (int k = 0; k < n; ++k) r += s;
    return r;
}
void BM_RefuseLongCompound(benchmark::State& s) {
    // One leading SELECT plus 19,999 UNION ALL terms gives 20,000 SELECTs.
    refuse(s, "SELECT 1 FROM DUAL" + repeated(" UNION ALL SELECT 1 FROM DUAL", 19999));
}
void BM_RefuseNestedDecode(benchmark::State& s) {
    std::string pairs;
    // 120 pairs "k, k" for k from 0 to 119, appended to every DECODE level.
    for (int k = 0; k < 120; ++k) pairs += ", " + std::to_string(k) + ", " + std::to_string(k);
    std::string e = "1";
    // Each pass wraps the previous expression as the first argument of a new DECODE, four levels
    // in all.
    for (int k = 0; k < 4; ++k) e = "decode(" + e + pairs + ")";
    refuse(s, "select " + e + " from dual");
}

// The refusals are reported in milliseconds, the four query benchmarks in the library's default
// unit.
BENCHMARK(BM_RefuseLongCompound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseNestedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateFeeDetail);
BENCHMARK(BM_PrepareFeeDetail);
BENCHMARK(BM_TranslateDailyReport);
BENCHMARK(BM_PrepareDailyReport);

}  // namespace

// Uses the library's standard main, with no baseline ratio step.
BENCHMARK_MAIN();

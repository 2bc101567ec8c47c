// Invoice print records.
#include "registry.h"
#include "services.h"

#include "fml/fields.h"

namespace server {

namespace {

// MBM_04_0035: records one print of an order's invoice (bill type "1") or purchase
// agreement (bill type "2"). FIELD1 order number, FIELD2 bill type, FIELD3 site,
// FIELD4 staff, FIELD5 "1" printed / "0" the print failed, FIELD6-7 unused.
// Replies FIELD8 = the number of prints of that order and bill type so far. Order and bill
// type (and the printed flag) are taken without blanks around them, so that a blank order is
// refused rather than recorded and " 1" counts with "1".
ServiceOutcome recordBillPrint(ServiceContext& c) {
    const std::string order = trimmed(requestField(c.request, 1));
    std::string billType = trimmed(requestField(c.request, 2));
    std::string flag = trimmed(requestField(c.request, 5));
    if (order.empty()) return ServiceOutcome::failure("定单号不能为空！");
    if (billType.empty()) billType = "1";
    if (flag != "0") flag = "1";
    Statement insert(c,
                     (std::string("insert into tbm_bill_print (ework_id, bill_type, print_flag, site_id, staff_id, "
                                  "print_date) values (?, ?, ?, ?, ?, ") +
                      nowSql(c) + ")").c_str());
    insert.bind(1, order).bind(2, billType).bind(3, flag).bind(4, requestField(c.request, 3)).bind(5, requestField(c.request, 4));
    if (!insert.run()) return ServiceOutcome::failure(insert.error());
    Statement count(c, "select count(*) from tbm_bill_print where ework_id = ? and bill_type = ?");
    count.bind(1, order).bind(2, billType);
    std::string n;
    if (!count.scalar(n)) return ServiceOutcome::failure(count.error());
    c.reply.addUnbounded(fml::FIELD(8), n);
    return ServiceOutcome::success();
}

}  // namespace

void registerInvoiceServices(ServiceRegistry& r) {
    r.add("MBM_04_0035", {recordBillPrint, nullptr,
                          "record an invoice or agreement print in tbm_bill_print; FIELD1 order, FIELD2 bill type, "
                          "FIELD3 site, FIELD4 staff, FIELD5 printed flag; replies FIELD8 = prints so far",
                          true});
}

}  // namespace server

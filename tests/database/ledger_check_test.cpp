// The check that balances agree with the ledger, against the plain statement
// of the rule it implements (kept here as the reference), on small files.
#include <gtest/gtest.h>

#include "database/open_database.hpp"
#include "database/single_row.hpp"
#include "database/validate_database.hpp"
#include "database_fixture.hpp"

namespace depot::database::testing {
namespace {

// True when some pair with movements has no balance or one other than the sum
// of its movements, or some balance differs from its pair's sum (0 without
// movements).
constexpr const char* kReferenceMismatch =
    "SELECT EXISTS(SELECT 1 FROM (SELECT product_id,warehouse_id,sum(quantity) AS q FROM movements GROUP BY "
    "product_id,warehouse_id) m LEFT JOIN balances b USING(product_id,warehouse_id) WHERE b.quantity IS NULL OR "
    "b.quantity<>m.q) OR EXISTS(SELECT 1 FROM balances b WHERE b.quantity<>COALESCE((SELECT sum(quantity) FROM "
    "movements m WHERE m.product_id=b.product_id AND m.warehouse_id=b.warehouse_id),0))";

// Two products in two warehouses; p1/w1 ends at 5, p1/w2 at 0, p2/w1 at 7.
constexpr const char* kLedger =
    "INSERT INTO warehouses(id,name,code) VALUES('w1','Main','W1'),('w2','Other','W2');"
    "INSERT INTO products(id,sku,name,unit_id) VALUES('p1','S1','A','piece'),('p2','S2','B','piece'),"
    "('p3','S3','C','piece');"
    "INSERT INTO users(id,username,name,password_hash,role_id) VALUES('u1','admin','Admin','x','admin');"
    "INSERT INTO documents(id,reference,kind,reason,date,warehouse_id,operator_id) "
    "VALUES('d1','ENT-2026-000001','entry','r','2026-01-01','w1','u1');"
    "INSERT INTO movements(id,document_id,product_id,warehouse_id,kind,quantity,before_quantity,after_quantity) "
    "VALUES('m1','d1','p1','w1','entry',8,0,8),('m2','d1','p1','w1','exit',-3,8,5),"
    "('m3','d1','p1','w2','entry',4,0,4),('m4','d1','p1','w2','exit',-4,4,0),('m5','d1','p2','w1','entry',7,0,7);";

TEST(LedgerCheck, AgreesWithThePlainRule) {
  const struct {
    const char* what;
    const char* change;
  } cases[] = {
      {"as posted", ""},
      {"a balance changed", "UPDATE balances SET quantity=6 WHERE product_id='p1' AND warehouse_id='w1';"},
      {"a balance row missing", "DELETE FROM balances WHERE product_id='p2';"},
      {"the row of a pair back at 0 missing", "DELETE FROM balances WHERE warehouse_id='w2';"},
      {"stock without movements", "INSERT INTO balances VALUES('p3','w1',2);"},
      {"a row of 0 without movements", "INSERT INTO balances VALUES('p3','w2',0);"},
      {"a missing row and stock elsewhere",
       "DELETE FROM balances WHERE product_id='p2'; INSERT INTO balances VALUES('p3','w1',7);"},
      {"two balances swapped",
       "UPDATE balances SET quantity=7 WHERE product_id='p1' AND warehouse_id='w1';"
       "UPDATE balances SET quantity=5 WHERE product_id='p2';"},
      {"no ledger at all", "DELETE FROM balances;"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const auto path = folder.file("stock.db");
    { ASSERT_TRUE(open_main_database(path)); }
    auto connection = open_raw(path);
    exec_or_die(connection, kLedger);
    exec_or_die(connection, c.change);
    auto reference = query_exists(connection, kReferenceMismatch, {});
    ASSERT_TRUE(reference) << c.what;
    auto validated = validate_database(connection);
    EXPECT_EQ(validated ? std::string() : validated.error(), *reference ? "INVALID_BACKUP" : "") << c.what;
  }
}

}  // namespace
}  // namespace depot::database::testing

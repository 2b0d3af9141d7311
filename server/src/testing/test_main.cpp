// Entry of the server test program. Exits 77 (ctest: skipped) when asked for PostgreSQL without
// a database to use. At the end it writes the secrets the tests used (testing/secrets.hpp).
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "testing/secrets.hpp"
#include "testing/test_server.hpp"
#include "util/crypto.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (lanxi::testing::engine_name() == "postgresql") {
    const char* url = std::getenv("LANXI_TEST_PG_URL");
    if (!url || !*url) {
      std::cerr
          << "LANXI_TEST_PG_URL is not set: PostgreSQL tests skipped (server/test.sh sets it)\n";
      return 77;
    }
  }
  lanxi::util::crypto_init();
  lanxi::util::use_fast_password_hashing();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int failed = RUN_ALL_TESTS();
  lanxi::testing::write_secrets();
  return failed;
}

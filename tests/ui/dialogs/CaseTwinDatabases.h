// Two databases on the test MariaDB whose names differ only in letter case: "<base>Shop" with a
// table of each kind of object around it, and "<base>shop" with one table. Dropped at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/TestSupport.h"

struct CaseTwinDatabases {
    explicit CaseTwinDatabases(const tw::test::MariaDbPeer& db)
        : peer(db), upper(Base() + "Shop"), lower(Base() + "shop") {
        const std::string sql =
            "CREATE DATABASE `" + upper + "`; CREATE DATABASE `" + lower +
            "`;"
            "USE `" +
            upper +
            "`; CREATE TABLE orders (id INT); CREATE TABLE items (id INT);"
            "CREATE VIEW v AS SELECT id FROM orders;"
            "CREATE TRIGGER tr BEFORE INSERT ON orders FOR EACH ROW SET NEW.id = NEW.id;"
            "CREATE PROCEDURE p() SELECT 1; CREATE FUNCTION f() RETURNS INT DETERMINISTIC NO SQL RETURN 1;"
            "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1;"
            "USE `" +
            lower + "`; CREATE TABLE only_here (id INT);";
        std::string error;
        EXPECT_TRUE(tw::test::RunStockClient(db, sql, {}, &error)) << error;
    }
    ~CaseTwinDatabases() {
        tw::test::RunStockClient(peer, "DROP DATABASE `" + upper + "`; DROP DATABASE `" + lower + "`;");
    }
    CaseTwinDatabases(const CaseTwinDatabases&) = delete;
    CaseTwinDatabases& operator=(const CaseTwinDatabases&) = delete;

    static std::string Base() { return "tw_twins_" + std::to_string(::getpid()) + "_"; }

    const tw::test::MariaDbPeer& peer;
    std::string upper;
    std::string lower;
};

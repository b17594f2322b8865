-- Tables of post.mdb. Column order is fixed: "select *" readers go by position.
-- Every column but the row numbers is nullable text.

CREATE TABLE post (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    post_unit TEXT,
    post_name TEXT,
    post_headship TEXT,
    post_tel TEXT,
    post_code TEXT,
    post_addr TEXT,
    post_city TEXT
);

CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_addr TEXT,
    user_unit TEXT,
    user_name TEXT,
    user_postcode TEXT,
    user_tel TEXT,
    user_carrier TEXT
);

CREATE TABLE pcode (
    code_province TEXT,
    code_city TEXT,
    code_tel TEXT,
    code_code TEXT,
    code_py TEXT
);

CREATE TABLE prnted (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    printed_unit TEXT,
    printed_name TEXT,
    printed_headship TEXT,
    printed_tel TEXT,
    printed_code TEXT,
    printed_addr TEXT,
    printed_inside TEXT,
    printed_goods1 TEXT,
    printed_goods2 TEXT,
    printed_goods3 TEXT,
    printed_goodsnum1 TEXT,
    printed_goodsnum2 TEXT,
    printed_goodsnum3 TEXT,
    printed_goodsvalue TEXT,
    printed_user TEXT,
    printed_Carrier TEXT,
    printed_type TEXT,
    printed_price TEXT,
    printed_date TEXT
);

CREATE INDEX pcode_province ON pcode (code_province);

/*
 * Checks that AddressStore's count starts at zero on a fresh fixture database, includes a row
 * added outside the store with every field null, and drops by one when one of the two rows is
 * removed by id.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "shell/AddressStore.h"

// The count follows inserts and deletes, Null rows included.
TEST(AddressStoreTest, CountsEveryRowOfTheBook)
{
    DatabaseFixture fx;
    auto db = fx.open();
    AddressStore store(db);
    EXPECT_EQ(store.count(), 0);
    const qint64 first = store.insert({QStringLiteral("甲公司"), QStringLiteral("张三"), {}, {}, {}, {}, {}});
    DatabaseFixture::addAddress(*db,
                                {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(store.remove({first}), 1);
    EXPECT_EQ(store.count(), 1);
}

// Checks of the shipped postal and area code table (data/pcode/pcode.csv).
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace {

// One parsed data line; the five fields are the CSV columns in file order, as the header checked
// below names them: province, city, telephone code, postal code, initials.
struct PcodeRow {
    QString province, city, tel, code, py;
};

// Result of reading the CSV: header is the first non-empty line, rows hold the lines that parsed,
// and malformed keeps the raw text of every other data line so the first test can print them.
struct PcodeTable {
    QString header;
    std::vector<PcodeRow> rows;
    QStringList malformed;
};

// Parses the file once, on first call, through a function-local static, so every test shares one
// table; a missing or unreadable file gives an empty header and no rows instead of an error, which
// the first test turns into a failure.
const PcodeTable& table()
{
    static const PcodeTable t = [] {
        PcodeTable r;
        // The macro's string literal joins the relative path at compile time, so the test reads
        // the copy in the source tree.
        QFile f(QStringLiteral(ENVPRINT_SOURCE_DIR "/data/pcode/pcode.csv"));
        if (!f.open(QIODevice::ReadOnly))
            return r;
        // SkipEmptyParts drops blank lines and a trailing newline; in a file with CRLF endings
        // each line keeps its carriage return, which the check below counts as malformed.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return r;
        r.header = lines.first();
        // Starts at 1 to skip the header.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList v = lines[i].split(QLatin1Char(','));
            // A plain split knows no quoting, so lines with quotes or a carriage return, and lines
            // with four or six fields (such as a comma inside a name), are set aside instead of
            // being read wrongly.
            if (v.size() != 5 || lines[i].contains(QLatin1Char('"')) || lines[i].contains(QLatin1Char('\r'))) {
                r.malformed << lines[i];
                continue;
            }
            r.rows.push_back({v[0], v[1], v[2], v[3], v[4]});
        }
        return r;
    }();
    return t;
}

// Every first-column value allowed for places in China, including the three that the field checks
// treat apart.
const QStringList kProvinces = {
    QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("天津"), QStringLiteral("重庆"),
    QStringLiteral("香港"), QStringLiteral("澳门"), QStringLiteral("台湾"), QStringLiteral("安徽"),
    QStringLiteral("福建"), QStringLiteral("甘肃"), QStringLiteral("广东"), QStringLiteral("广西"),
    QStringLiteral("贵州"), QStringLiteral("海南"), QStringLiteral("河北"), QStringLiteral("河南"),
    QStringLiteral("黑龙江"), QStringLiteral("湖北"), QStringLiteral("湖南"), QStringLiteral("吉林"),
    QStringLiteral("江苏"), QStringLiteral("江西"), QStringLiteral("辽宁"), QStringLiteral("内蒙古"),
    QStringLiteral("宁夏"), QStringLiteral("青海"), QStringLiteral("山东"), QStringLiteral("山西"),
    QStringLiteral("陕西"), QStringLiteral("四川"), QStringLiteral("西藏"), QStringLiteral("新疆"),
    QStringLiteral("云南"), QStringLiteral("浙江")};
// First-column values of rows abroad, whose second column names a country.
const QStringList kContinents = {QStringLiteral("亚洲"), QStringLiteral("美洲"), QStringLiteral("欧洲"),
                                 QStringLiteral("非洲"), QStringLiteral("大洋洲")};
// Places whose tel column holds a calling code as abroad, not a 0-led area code, and whose postal
// code is not checked.
const QSet<QString> kOutsideMainland = {QStringLiteral("香港"), QStringLiteral("澳门"), QStringLiteral("台湾")};

// Linear scan returning the first row that matches both columns; the pointer stays valid because
// the table is static, and nullptr marks a place that must be absent.
const PcodeRow* find(const QString& province, const QString& city)
{
    for (const auto& r : table().rows)
        if (r.province == province && r.city == city)
            return &r;
    return nullptr;
}

TEST(PcodeData, FileHasTheHeaderAndFiveFieldsOnEveryRow)
{
    // ASSERT ends the test here, so the checks below do not run on an empty table.
    ASSERT_FALSE(table().header.isEmpty()) << "data/pcode/pcode.csv missing or empty";
    EXPECT_EQ(table().header.toStdString(), "code_province,code_city,code_tel,code_code,code_py");
    EXPECT_TRUE(table().malformed.isEmpty()) << table().malformed.join(QLatin1Char('\n')).toStdString();
    // A lower bound that catches a truncated file; 3000u is unsigned to compare with size_t.
    EXPECT_GT(table().rows.size(), 3000u);
}

// Checks both directions: each listed name has at least one row, and no row uses a name outside
// both lists.
TEST(PcodeData, EveryListEntryHasRowsAndNothingElseIsUsed)
{
    QMap<QString, int> count;
    for (const auto& r : table().rows)
        ++count[r.province];
    for (const auto& p : kProvinces + kContinents)
        EXPECT_GT(count.value(p), 0) << p.toStdString();
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        EXPECT_TRUE(kProvinces.contains(it.key()) || kContinents.contains(it.key())) << it.key().toStdString();
}

TEST(PcodeData, FieldsHaveTheirForm)
{
    // A 0 followed by two or three digits, e.g. 010 or 0769.
    const QRegularExpression mainlandTel(QStringLiteral("^0\\d{2,3}$"));
    const QRegularExpression postcode(QStringLiteral("^\\d{6}$"));
    // One to four digits with no leading zero, e.g. 1, 44 or 852.
    const QRegularExpression dialCode(QStringLiteral("^[1-9]\\d{0,3}$"));
    const QRegularExpression initials(QStringLiteral("^[a-z]+$"));
    QSet<QString> seen;
    for (const auto& r : table().rows) {
        const std::string where = (r.province + QLatin1Char(' ') + r.city).toStdString();
        EXPECT_FALSE(r.city.isEmpty()) << where;
        EXPECT_TRUE(initials.match(r.py).hasMatch()) << where << " py=" << r.py.toStdString();
        // The key joins province and city with a bar; testing before the insert lets only the
        // second and later copies of a pair fail.
        EXPECT_FALSE(seen.contains(r.province + QLatin1Char('|') + r.city)) << "duplicate " << where;
        seen.insert(r.province + QLatin1Char('|') + r.city);
        if (kContinents.contains(r.province)) {
            EXPECT_TRUE(dialCode.match(r.tel).hasMatch()) << where << " tel=" << r.tel.toStdString();
            // Rows abroad carry no postal code.
            EXPECT_TRUE(r.code.isEmpty()) << where;
        } else if (kOutsideMainland.contains(r.province)) {
            // Only the calling code is checked here; the postal code may hold anything.
            EXPECT_TRUE(dialCode.match(r.tel).hasMatch()) << where << " tel=" << r.tel.toStdString();
        } else {
            // the area code box takes at most four digits
            EXPECT_TRUE(mainlandTel.match(r.tel).hasMatch()) << where << " tel=" << r.tel.toStdString();
            EXPECT_TRUE(postcode.match(r.code).hasMatch()) << where << " code=" << r.code.toStdString();
        }
    }
}

// Each case takes every row of the province whose city starts with the prefix and requires the
// same area code and a shared postcode start; minRows makes sure the filter matched enough rows to
// mean something.
TEST(PcodeData, CitiesCarryTheirAreaCodeAndPostcodePrefix)
{
    struct Case {
        QString province;
        QString cityPrefix;  // rows of the city: its own row and its districts
        QString tel;
        QString codePrefix;
        int minRows;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("北京"), QString(), QStringLiteral("010"), QStringLiteral("10"), 16},
        {QStringLiteral("上海"), QString(), QStringLiteral("021"), QStringLiteral("20"), 16},
        {QStringLiteral("天津"), QString(), QStringLiteral("022"), QStringLiteral("30"), 16},
        {QStringLiteral("重庆"), QString(), QStringLiteral("023"), QStringLiteral("40"), 38},
        {QStringLiteral("广东"), QStringLiteral("广州"), QStringLiteral("020"), QStringLiteral("51"), 11},
        {QStringLiteral("四川"), QStringLiteral("成都"), QStringLiteral("028"), QStringLiteral("61"), 12},
        {QStringLiteral("广东"), QStringLiteral("东莞"), QStringLiteral("0769"), QStringLiteral("523"), 1},
        {QStringLiteral("湖南"), QStringLiteral("长沙"), QStringLiteral("0731"), QStringLiteral("410"), 6},
        {QStringLiteral("福建"), QStringLiteral("厦门"), QStringLiteral("0592"), QStringLiteral("361"), 6},
        {QStringLiteral("海南"), QStringLiteral("三亚"), QStringLiteral("0898"), QStringLiteral("572"), 4},
    };
    for (const auto& c : cases) {
        int n = 0;
        for (const auto& r : table().rows) {
            // startsWith with an empty QString is true, so the municipality cases check every row
            // of the province, e.g. every Beijing row must carry 010 and a code starting with 10.
            if (r.province != c.province || !r.city.startsWith(c.cityPrefix))
                continue;
            ++n;
            EXPECT_EQ(r.tel.toStdString(), c.tel.toStdString()) << r.city.toStdString();
            EXPECT_TRUE(r.code.startsWith(c.codePrefix)) << r.city.toStdString() << " " << r.code.toStdString();
        }
        EXPECT_GE(n, c.minRows) << c.province.toStdString() << " " << c.cityPrefix.toStdString();
    }
}

// Exact codes of city rows, then places that must be absent or present after administrative
// changes.
TEST(PcodeData, CityRowsCarryTheCityCodes)
{
    struct Case {
        QString province, city, tel, code;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("北京"), QStringLiteral("北京市"), QStringLiteral("010"), QStringLiteral("100000")},
        {QStringLiteral("上海"), QStringLiteral("上海市"), QStringLiteral("021"), QStringLiteral("200000")},
        {QStringLiteral("广东"), QStringLiteral("广州市"), QStringLiteral("020"), QStringLiteral("510000")},
        {QStringLiteral("四川"), QStringLiteral("成都市"), QStringLiteral("028"), QStringLiteral("610000")},
        {QStringLiteral("广东"), QStringLiteral("东莞市"), QStringLiteral("0769"), QStringLiteral("523000")},
        {QStringLiteral("广东"), QStringLiteral("潮州市"), QStringLiteral("0768"), QStringLiteral("521000")},
        {QStringLiteral("湖北"), QStringLiteral("襄阳市"), QStringLiteral("0710"), QStringLiteral("441000")},
        {QStringLiteral("河南"), QStringLiteral("济源市"), QStringLiteral("0391"), QStringLiteral("459000")},
        {QStringLiteral("海南"), QStringLiteral("儋州市"), QStringLiteral("0898"), QStringLiteral("571700")},
    };
    for (const auto& c : cases) {
        const PcodeRow* r = find(c.province, c.city);
        ASSERT_NE(r, nullptr) << c.city.toStdString();
        EXPECT_EQ(r->tel.toStdString(), c.tel.toStdString()) << c.city.toStdString();
        EXPECT_EQ(r->code.toStdString(), c.code.toStdString()) << c.city.toStdString();
    }
    // places merged away or renamed are gone
    EXPECT_EQ(find(QStringLiteral("湖北"), QStringLiteral("襄樊市")), nullptr);
    EXPECT_EQ(find(QStringLiteral("北京"), QStringLiteral("崇文区")), nullptr);
    // The row must stay, and carry Hefei's area code.
    const PcodeRow* chaohu = find(QStringLiteral("安徽"), QStringLiteral("巢湖市"));  // now a town of 合肥
    ASSERT_NE(chaohu, nullptr);
    EXPECT_EQ(chaohu->tel.toStdString(), "0551");
}

// py holds one letter per syllable of the core name, without suffixes such as 市, 区 or the long
// autonomous-prefecture title; the cases are characters read more than one way, e.g. 长 gives c in
// 长沙市 but z in 长子县.
TEST(PcodeData, InitialsFollowPlaceNameReadings)
{
    struct Case {
        QString province, city, py;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("北京"), QStringLiteral("北京市"), QStringLiteral("bj")},
        {QStringLiteral("湖南"), QStringLiteral("长沙市"), QStringLiteral("cs")},
        {QStringLiteral("重庆"), QStringLiteral("重庆市"), QStringLiteral("cq")},
        {QStringLiteral("福建"), QStringLiteral("厦门市"), QStringLiteral("xm")},
        {QStringLiteral("广东"), QStringLiteral("广州番禺区"), QStringLiteral("gzpy")},
        {QStringLiteral("安徽"), QStringLiteral("六安市"), QStringLiteral("la")},
        {QStringLiteral("安徽"), QStringLiteral("蚌埠市"), QStringLiteral("bb")},
        {QStringLiteral("上海"), QStringLiteral("闵行区"), QStringLiteral("mh")},
        {QStringLiteral("浙江"), QStringLiteral("乐清市"), QStringLiteral("yq")},
        {QStringLiteral("河北"), QStringLiteral("蔚县"), QStringLiteral("yx")},
        {QStringLiteral("山西"), QStringLiteral("长子县"), QStringLiteral("zz")},
        {QStringLiteral("山东"), QStringLiteral("单县"), QStringLiteral("sx")},
        {QStringLiteral("湖北"), QStringLiteral("恩施土家族苗族自治州"), QStringLiteral("es")},
        {QStringLiteral("欧洲"), QStringLiteral("德国"), QStringLiteral("dg")},
    };
    for (const auto& c : cases) {
        const PcodeRow* r = find(c.province, c.city);
        ASSERT_NE(r, nullptr) << c.city.toStdString();
        EXPECT_EQ(r->py.toStdString(), c.py.toStdString()) << c.city.toStdString();
    }
}

// Searches the way a user's abbreviation would: the prefix bj must reach 北京市 and 宝鸡市, which lie in
// different provinces.
TEST(PcodeData, AbbreviationSearchFindsTheCityAcrossProvinces)
{
    QStringList found;
    for (const auto& r : table().rows)
        if (r.py.startsWith(QStringLiteral("bj")))
            found << r.city;
    EXPECT_TRUE(found.contains(QStringLiteral("北京市")));
    EXPECT_TRUE(found.contains(QStringLiteral("宝鸡市")));
}

// Calling codes of countries under their continent, then Hong Kong, whose row is named after
// itself and holds 852.
TEST(PcodeData, PlacesAbroadSitUnderTheirContinent)
{
    struct Case {
        QString continent, country, tel;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("亚洲"), QStringLiteral("日本"), QStringLiteral("81")},
        {QStringLiteral("美洲"), QStringLiteral("美国"), QStringLiteral("1")},
        {QStringLiteral("欧洲"), QStringLiteral("英国"), QStringLiteral("44")},
        {QStringLiteral("非洲"), QStringLiteral("埃及"), QStringLiteral("20")},
        {QStringLiteral("大洋洲"), QStringLiteral("澳大利亚"), QStringLiteral("61")},
    };
    for (const auto& c : cases) {
        const PcodeRow* r = find(c.continent, c.country);
        ASSERT_NE(r, nullptr) << c.country.toStdString();
        EXPECT_EQ(r->tel.toStdString(), c.tel.toStdString()) << c.country.toStdString();
    }
    const PcodeRow* hk = find(QStringLiteral("香港"), QStringLiteral("香港"));
    ASSERT_NE(hk, nullptr);
    EXPECT_EQ(hk->tel.toStdString(), "852");
}

}  // namespace

#include "EnvelopeFieldMap.h"

#include "PrintField.h"
#include "PrintTarget.h"

#include "shell/ModMain.h"

#include <algorithm>
#include <optional>

namespace {

QString col(const QStringList& row, int c)
{
    return c < row.size() ? row.at(c) : QString();
}

std::optional<double> plus(std::optional<double> a, double b)
{
    if (!a)
        return std::nullopt;
    return *a + b;
}

// Millimetres ahead of the recipient's telephone field that its label on the EMS form and a
// little air take.
constexpr double TelLabelRoom = 10.5;
// Between the name's last character and its title when the title moves up.
constexpr double NameTitleGap = 1.0;
// Points: where the name's row is short, its title and then the name get smaller, first down
// to the readable size, then both down to the smallest.
constexpr double ReadableSize = 7.0;
constexpr double SmallestSize = 5.0;
constexpr double SizeStep = 0.25;
// The insured tick: bold, at a size whose ink fits the form's 5 mm box.
constexpr double InsuredTickSize = 13.5;

class Drawer {
public:
    Drawer(const RenderContext& ctx, PrintTarget& target, const QList<FieldCells>& cells)
        : m_ctx(ctx), m_target(target), m_cells(cells)
    {
    }

    const QString& FL(int f, int p) const { return m_ctx.layout.at(f, p); }
    const FieldCells& cells(int f) const
    {
        static const FieldCells none;
        return f >= 0 && f < m_cells.size() ? m_cells[f] : none;
    }
    std::optional<double> num(int f, int p) const
    {
        switch (p) {
        case Fld::FldLeft:
            return cells(f).left;
        case Fld::FldDigitPitch:
            return cells(f).digitPitch;
        case Fld::FldCharPitch:
            return cells(f).charPitch;
        case Fld::FldRightAlign:
            return cells(f).rightAlign;
        default:
            return CellNumber(FL(f, p));
        }
    }

    // One call with the field's own cells.
    void field(int f, const QString& text, std::optional<double> x, bool wrap = false, double rightEdge = 0.0)
    {
        PlaceField(m_target, x, cells(f), m_ctx.leftOffset, m_ctx.topOffset, text, rightEdge, wrap, m_ctx.preview);
    }
    void field(int f, const QString& text) { field(f, text, num(f, Fld::FldLeft)); }
    void wrapped(int f, const QString& text) { field(f, text, num(f, Fld::FldLeft), true); }

    // Up to six characters, one a box, at the field's digit pitch.
    void boxes(int f, const QString& code)
    {
        const auto x = num(f, Fld::FldLeft);
        const auto pitch = num(f, Fld::FldDigitPitch);
        for (int k = 0; k < 6; ++k) {
            const QString ch = k < code.size() ? code.mid(k, 1) : QString();
            field(f, ch, x && pitch ? std::optional<double>(*x + *pitch * k) : std::nullopt);
        }
    }

    // The parts both layouts share: address, title behind the name, recipient postal code.
    void common(const QStringList& row)
    {
        const QString name = col(row, JobColumn::Name);
        const qsizetype nameLen = Graphemes(name).size();
        wrapped(1, col(row, JobColumn::Addr));
        const auto nameX = num(2, Fld::FldLeft);
        const auto pitch = num(2, Fld::FldCharPitch);
        QString title = col(row, JobColumn::Headship);
        auto titleX = nameX && pitch ? std::optional<double>(*nameX + nameLen * *pitch) : std::nullopt;
        FieldCells titleCells = cells(3);
        if (m_ctx.kind == 0)
            fitEmsNameRow(name, title, titleX, titleCells);
        PlaceField(m_target, titleX, titleCells, m_ctx.leftOffset, m_ctx.topOffset, title, 0.0, false,
                   m_ctx.preview);
        boxes(4, col(row, JobColumn::Code));
    }

    // The EMS form prints its telephone label on the name's row, ahead of the telephone field.
    // Name and title stay clear of it: a title that would reach it moves up to the name's real
    // end, and title and name share the row at smaller sizes; a title still too long at the
    // smallest size is cut with "…". A smaller text stays centred on its line.
    void fitEmsNameRow(const QString& name, QString& title, std::optional<double>& titleX, FieldCells& t)
    {
        using namespace EmsField;
        FieldCells n = cells(RcptName);
        const auto telX = num(RcptTel, Fld::FldLeft);
        const auto nameLeft = n.left;
        if (!telX || !nameLeft)
            return;
        const double limit = *telX - TelLabelRoom;
        // A layout whose telephone is not to the right of the name has nothing in the way.
        if (*nameLeft >= limit)
            return;
        const bool withName = drawable(n);
        const bool withTitle = !title.isEmpty() && titleX && drawable(t);
        if (!withName && !withTitle)
            return;
        const auto width = [&](const FieldCells& c, double size, const QString& s) {
            m_target.setFont(c.font, size, *c.bold, *c.italic);
            return m_target.printWidth(s) / TwipsPerMm;
        };
        double nameSize = withName ? *n.size : 0.0;
        double titleSize = withTitle ? *t.size : 0.0;
        // A name that is not printed leaves its row to the title.
        double nameEnd = *nameLeft + (withName ? width(n, nameSize, name) : -NameTitleGap);
        double titleW = withTitle ? width(t, titleSize, title) : 0.0;
        if (nameEnd <= limit && (!withTitle || *titleX + titleW <= limit))
            return;

        const auto fits = [&] { return (withTitle ? nameEnd + NameTitleGap + titleW : nameEnd) <= limit; };
        const auto setTitle = [&](double size) {
            titleSize = size;
            titleW = width(t, size, title);
        };
        const auto setName = [&](double size) {
            nameSize = size;
            nameEnd = *nameLeft + width(n, size, name);
        };
        // The title gives way first, then the name, down to a readable size; then both again,
        // down to the smallest.
        for (const auto& [ofTitle, floor] : {std::pair{true, ReadableSize}, std::pair{false, ReadableSize},
                                             std::pair{true, SmallestSize}, std::pair{false, SmallestSize}}) {
            if (!(ofTitle ? withTitle : withName))
                continue;
            const double& size = ofTitle ? titleSize : nameSize;
            while (!fits() && size > floor) {
                const double smaller = std::max(floor, size - SizeStep);
                ofTitle ? setTitle(smaller) : setName(smaller);
            }
        }
        if (withTitle) {
            const QStringList chars = Graphemes(title);
            qsizetype keep = chars.size();
            while (!fits() && keep > 0) {
                title = QStringList(chars.mid(0, --keep)).join(QString()) + QStringLiteral("…");
                titleW = width(t, titleSize, title);
            }
            if (!fits())
                title.clear();
            titleX = nameEnd + NameTitleGap;
            recentre(t, titleSize);
        }
        if (withName) {
            recentre(n, nameSize);
            m_nameCells = n;
        }
    }

    static bool drawable(const FieldCells& c)
    {
        return c.size && *c.size > 0.0 && c.bold && c.italic && c.print.value_or(false);
    }

    // The field at size, centred on the line it had at its own size.
    void recentre(FieldCells& c, double size)
    {
        if (!c.top || size == *c.size)
            return;
        m_target.setFont(c.font, *c.size, *c.bold, *c.italic);
        const double own = m_target.lineHeight();
        m_target.setFont(c.font, size, *c.bold, *c.italic);
        *c.top += (own - m_target.lineHeight()) / 2.0 / TwipsPerMm;
        c.size = size;
    }

    void ems(const QStringList& row)
    {
        using namespace EmsField;
        const auto& extra = m_ctx.emsExtra;
        wrapped(RcptUnit, col(row, JobColumn::Unit));
        if (m_nameCells)
            PlaceField(m_target, m_nameCells->left, *m_nameCells, m_ctx.leftOffset, m_ctx.topOffset,
                       col(row, JobColumn::Name), 0.0, false, m_ctx.preview);
        else
            field(RcptName, col(row, JobColumn::Name));
        field(RcptTel, col(row, JobColumn::Tel));
        field(SendUnit, m_ctx.sender[1]);
        wrapped(SendAddr, m_ctx.sender[0]);
        boxes(SendCode, m_ctx.sender[3]);
        field(SendName, m_ctx.sender[2]);
        field(SendTel, m_ctx.sender[4]);
        field(Carrier, extra[EmsIndex::Carrier]);
        field(RcptCity, col(row, JobColumn::City));

        const QString tick = QStringLiteral("√");
        const QString& contents = extra[EmsIndex::ContentsType];
        const double shift = contents == QLatin1String("1") ? 10.5 : contents == QLatin1String("2") ? 27.0 : 0.0;
        field(Contents, tick, plus(num(Contents, Fld::FldLeft), shift));

        for (int g = 0; g < 3; ++g) {
            const int f = Goods1 + g;
            field(f, extra[EmsIndex::Goods1 + g]);
            field(f, extra[EmsIndex::Quantity1 + g], plus(num(f, Fld::FldLeft), 50.0));
        }

        const QString& insured = extra[EmsIndex::Insured];
        const auto flag = CellNumber(insured);
        if (!insured.isEmpty() && flag && *flag == 1.0) {
            const auto x = num(Insured, Fld::FldLeft);
            // The tick stands on the amount's line, in print and preview alike.
            PrintField(m_target, x, FL(Insured, Fld::FldTop), m_ctx.leftOffset, m_ctx.topOffset, tick,
                       FL(Insured, Fld::FldFont), QString::number(InsuredTickSize), QStringLiteral("1"),
                       FL(Insured, Fld::FldItalic),
                       FL(Insured, Fld::FldPrint), 0.0, QString(), m_ctx.preview);
            const QString digits = CapitalDigits(extra[EmsIndex::Amount]);
            for (int k = 0; k < 5; ++k)
                field(Insured, digits.mid(k, 1), plus(x, 29.0 + m_ctx.pricePitch * k));
        }
    }

    void standard(const QStringList& row)
    {
        using namespace StdField;
        const QStringList name = Graphemes(col(row, JobColumn::Name));
        const auto nameX = num(RcptName, Fld::FldLeft);
        const auto pitch = num(RcptName, Fld::FldCharPitch);
        for (int k = 0; k < name.size(); ++k)
            field(RcptName, name.at(k), nameX && pitch ? std::optional<double>(*nameX + *pitch * k) : std::nullopt);
        wrapped(RcptUnit, col(row, JobColumn::Unit));
        for (int f : {SendUnit, SendAddr}) {
            const auto align = num(f, Fld::FldRightAlign);
            const double edge = align && *align != 0.0 ? m_ctx.rightEdge : 0.0;
            field(f, f == SendUnit ? m_ctx.sender[1] : m_ctx.sender[0], num(f, Fld::FldLeft), false, edge);
        }
        boxes(SendCode, m_ctx.sender[3]);
    }

private:
    const RenderContext& m_ctx;
    PrintTarget& m_target;
    const QList<FieldCells>& m_cells;
    // The recipient's name as fitted to its row beside the title (EMS).
    std::optional<FieldCells> m_nameCells;
};

} // namespace

QList<FieldCells> ReadFieldCells(const FieldLayout& layout)
{
    QList<FieldCells> out;
    out.reserve(layout.fieldCount());
    for (int f = 0; f < layout.fieldCount(); ++f) {
        auto cell = [&](int p) -> const QString& { return layout.at(f, p); };
        FieldCells c;
        c.font = cell(Fld::FldFont);
        c.size = CellNumber(cell(Fld::FldSize));
        c.bold = CellTruth(cell(Fld::FldBold));
        c.italic = CellTruth(cell(Fld::FldItalic));
        c.left = CellNumber(cell(Fld::FldLeft));
        c.top = CellNumber(cell(Fld::FldTop));
        c.digitPitch = CellNumber(cell(Fld::FldDigitPitch));
        c.print = CellTruth(cell(Fld::FldPrint));
        c.charPitch = CellNumber(cell(Fld::FldCharPitch));
        c.rightAlign = CellNumber(cell(Fld::FldRightAlign));
        c.wrapEmpty = cell(Fld::FldWrapLen).isEmpty();
        c.wrapLen = CellNumber(cell(Fld::FldWrapLen));
        out << c;
    }
    return out;
}

void renderEnvelope(const RenderContext& ctx, const QStringList& row, PrintTarget& target)
{
    renderEnvelope(ctx, row, target, ReadFieldCells(ctx.layout));
}

void renderEnvelope(const RenderContext& ctx, const QStringList& row, PrintTarget& target,
                    const QList<FieldCells>& cells)
{
    Drawer d(ctx, target, cells);
    d.common(row);
    if (ctx.kind == 0)
        d.ems(row);
    else
        d.standard(row);
}

#pragma once
#include <QFont>

#include <array>
#include <optional>

// The system's window metrics and fonts: fonts by kind, bold forms, font objects.
class cNCMetrics {
public:
    enum eFontNum { IconFont = 1, CaptionFont = 2, SmallCaptionFont = 3, MenuFont = 4, StatusFont = 5,
                    MessageFont = 6 };

    // Re-reads the metrics and fonts; forgets the fonts handed out before.
    bool GetMetrics();
    // The kind's font (kept by this object); a default font for a kind outside 1..6.
    QFont FontHandle(int kind);
    // The kind's font made bolder: weight below 700 becomes 700, otherwise 900.
    QFont BoldenedFontHandle(int kind) const;
    static int BoldenedWeight(int weight);
    // A new font object of the kind, its size in points (from pixels at `dpi` when the system
    // gives pixels), bold when its weight is above 400.
    QFont Font(int kind, double dpi = 96.0) const;

    int CaptionHeight() const { return m_captionHeight; }
    int CaptionWIdth() const { return m_captionWidth; }
    int MenuHeight() const { return m_menuHeight; }
    int MenuWidth() const { return m_menuWidth; }
    int ScrollHeight() const { return m_scrollHeight; }
    int ScrollWidth() const { return m_scrollWidth; }
    int SMCaptionHeight() const { return m_smCaptionHeight; }
    int SMCaptionWIdth() const { return m_smCaptionWidth; }
    int BorderWidth() const { return m_borderWidth; }

    void ClearUp();

private:
    QFont logFont(int kind) const;

    bool m_read = false;
    std::array<QFont, 6> m_fonts;
    std::array<std::optional<QFont>, 6> m_cached;
    int m_captionHeight = 0;
    int m_captionWidth = 0;
    int m_menuHeight = 0;
    int m_menuWidth = 0;
    int m_scrollHeight = 0;
    int m_scrollWidth = 0;
    int m_smCaptionHeight = 0;
    int m_smCaptionWidth = 0;
    int m_borderWidth = 0;
};

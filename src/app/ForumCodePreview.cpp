/*
 * Turns forum code into HTML in one pass from left to right: the text between matched tags is
 * escaped and copied, and each match is replaced by its HTML.
 */
#include "app/ForumCodePreview.h"

#include <QRegularExpression>

namespace tabulon {

namespace {

// An argument as written after "=": quoted or not.
QString unquoted(const QString& argument)
{
    // The length test keeps a lone quote as it is, since that one character is both first and
    // last.
    if (argument.size() >= 2 && argument.startsWith(QLatin1Char('"')) && argument.endsWith(QLatin1Char('"')))
        return argument.mid(1, argument.size() - 2);
    return argument;
}

}  // namespace

QString forumCodeHtml(const QString& code)
{
    // One tag at a time, from the left: an opening tag with its argument, a
    // closing tag, or an image with its address.
    static const QRegularExpression tag(QStringLiteral(R"(\[(url|color)=("[^"\]]*"|[^\]]*)\]|\[(b|u)\]|)"
                                                       R"(\[/(url|color|b|u)\]|\[img\](.*?)\[/img\])"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString text = code;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString html;
    qsizetype from = 0;
    auto it = tag.globalMatch(text);
    // Group 1 is an opening url or color with its argument in group 2, group 3 an opening b or u,
    // group 4 a closing name, group 5 an image's address. One alternative matches at a time, so
    // the first filled group tells the kind.
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        html += text.mid(from, m.capturedStart() - from).toHtmlEscaped();
        from = m.capturedEnd();
        const QString open = m.captured(1).toLower();
        const QString close = m.captured(4).toLower();
        if (open == QLatin1String("url")) {
            // Escaping covers double quotes too, so one inside the argument doesn't end the
            // attribute.
            html += QStringLiteral("<a href=\"%1\">").arg(unquoted(m.captured(2)).toHtmlEscaped());
        } else if (open == QLatin1String("color")) {
            html += QStringLiteral("<span style=\"color:%1\">").arg(unquoted(m.captured(2)).toHtmlEscaped());
        } else if (!m.captured(3).isEmpty()) {
            html += QStringLiteral("<%1>").arg(m.captured(3).toLower());
        } else if (close == QLatin1String("url")) {
            html += QStringLiteral("</a>");
        } else if (close == QLatin1String("color")) {
            html += QStringLiteral("</span>");
        } else if (!close.isEmpty()) {
            html += QStringLiteral("</%1>").arg(close);
        } else {
            html += m.captured(5).toHtmlEscaped();
        }
    }
    html += text.mid(from).toHtmlEscaped();
    // Done last, as escaping would turn breaks inserted earlier into visible text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

}  // namespace tabulon

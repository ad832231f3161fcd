/*
 * Runs a small "select ... from ..." language against CSystemInfoProvider and hands the results to
 * a sink. ExecQuery parses the text and brings the class and property names into the schema's
 * spelling before it asks for objects, so a refused query never reaches the sink. It then walks
 * the objects, calling BeginObject and after it AddProperty for the values that are known.
 */
#include "CWMIQuery.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "BaseException.h"
#include "CSystemInfoProvider.h"

namespace {

// The names are kept as the caller wrote them. With all set, properties stays empty and the
// schema's list is used instead.
struct ParsedQuery {
    std::wstring className;
    bool all = false;
    std::vector<std::wstring> properties;
};

bool parseQuery(const std::wstring& wql, ParsedQuery* query) {
    // The class name must end the text, so a query with a "where" part does not match and is
    // refused. The dot option lets the property list run over several lines.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+(\\w+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromStdWString(wql));
    if (!match.hasMatch()) {
        return false;
    }
    query->className = match.captured(2).toStdWString();
    const QString list = match.captured(1).trimmed();
    if (list == QLatin1String("*")) {
        query->all = true;
        return true;
    }
    static const QRegularExpression identifier(QStringLiteral("^\\w+$"));
    // Splitting keeps empty pieces, so "Caption,,Version" or a trailing comma fails the identifier
    // check, as does "*" mixed with names.
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        if (!identifier.match(name).hasMatch()) {
            return false;
        }
        query->properties.push_back(name.toStdWString());
    }
    return true;
}

// The schema's own spelling of a requested name, or "" when unknown.
std::wstring canonicalName(const std::vector<std::wstring>& schema, const std::wstring& name) {
    for (const std::wstring& candidate : schema) {
        if (QString::fromStdWString(candidate).compare(QString::fromStdWString(name),
                                                       Qt::CaseInsensitive) == 0) {
            return candidate;
        }
    }
    return std::wstring();
}

}  // namespace

// An empty root stands for the machine's own "/".
CWMIQuery::CWMIQuery() : CWMIQuery(std::string()) {}

CWMIQuery::CWMIQuery(const std::string& systemRoot)
    : m_pProvider(new CSystemInfoProvider(systemRoot)) {
    if (!m_pProvider->isReachable()) {
        m_pProvider.reset();
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
}

CWMIQuery::~CWMIQuery() = default;

// The object must have been made with new and may not be used after this call.
void CWMIQuery::Release() {
    delete this;
}

bool CWMIQuery::ExecQuery(const std::wstring& wql, IWMIQueryData* sink, const int* context) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        if (!sink) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        ParsedQuery query;
        std::wstring className;
        std::vector<std::wstring> schema;
        if (!parseQuery(wql, &query) ||
            !m_pProvider->classProperties(query.className, &className, &schema)) {
            return false;
        }
        std::vector<std::wstring> names;
        if (query.all) {
            names = schema;
        } else {
            // One unknown name refuses the whole query. A name given twice is kept twice and
            // reported twice.
            for (const std::wstring& requested : query.properties) {
                const std::wstring name = canonicalName(schema, requested);
                if (name.empty()) {
                    return false;
                }
                names.push_back(name);
            }
        }

        int index = 0;
        for (const CSystemObject& object : m_pProvider->objectsOf(className)) {
            // If BeginObject throws, this object's properties are skipped, since they would
            // otherwise land on the object before it. The inner try limits a failing AddProperty
            // to its one property.
            try {
                if (!names.empty()) {
                    sink->BeginObject(&index, context);
                }
                for (const std::wstring& name : names) {
                    try {
                        for (const CSystemProperty& property : object) {
                            if (property.name == name && !property.isNull) {
                                sink->AddProperty(&index, name, property.value, context);
                            }
                        }
                    } catch (...) {
                        TarvoBased::recordCurrentException(__LINE__, __FILE__);
                    }
                }
            } catch (...) {
                TarvoBased::recordCurrentException(__LINE__, __FILE__);
            }
            // Counted after a failure too, so the number stays the object's position. The sink
            // gets the address of this local and must copy the number to keep it.
            ++index;
        }
        return true;
    });
}

#include "editorbinding.h"

#include "core/blockheader.h"
#include "form/manager.h"
#include "form/downloadform.h"
#include "form/editor.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// The boxes' object names, in the order of EditorField.
constexpr std::array<const char *, editorFieldCount> boxNames{
    "Text2",  "Text3",  "Text4",  "Text5",  "Text6",  "Text13", "Text7",   "Text8",   "Text9",
    "Text10", "Text11", "Text12", "Text18", "Text19", "Text20", "Text21",  "Text22",  "numblocco",
    "Text16rt", "Text13a", "Text1a", "Text2a", "Text14a", "Text3a", "Text4a",
};

// What leaving a box checks or tidies, keyed by its field; fields not listed
// have nothing to check.
using LeaveCheck = void (*)(Manager &);
const std::array<std::pair<EditorField, LeaveCheck>, 8> leaveChecks{{
    {EditorField::block, [](Manager &m) { checkBlockNumber(m); }},
    {EditorField::client, [](Manager &m) { normaliseName(m, EditorField::client); }},
    {EditorField::site, [](Manager &m) { normaliseName(m, EditorField::site); }},
    {EditorField::tubeNo, [](Manager &m) { normaliseName(m, EditorField::tubeNo); }},
    {EditorField::depthMetres, [](Manager &m) { checkDepth(m, EditorField::depthMetres); }},
    {EditorField::depthTenths, [](Manager &m) { checkDepth(m, EditorField::depthTenths); }},
    {EditorField::readoutNo, [](Manager &m) { normaliseReadout(m); }},
    {EditorField::downloadBlock, [](Manager &m) { checkDownloadBlockNumber(m); }},
}};

// Refuses, as they are typed, characters the header file and the unit cannot
// hold (one byte each, Latin-1).
class StorableTextValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return storableText(input) ? Acceptable : Invalid;
    }
};

} // namespace

QString editorBoxName(EditorField field) { return QString::fromLatin1(boxNames[size_t(field)]); }

EditorBinding::EditorBinding(QObject *parent) : QObject(parent) {}

EditorBinding::~EditorBinding()
{
    // The boxes may outlive the binding by a moment; the model must not
    // reach them then.
    if (m_m)
        m_m->editor.disconnect(this);
}

QLineEdit *EditorBinding::make(EditorField field, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(editorBoxName(field));
    const int limit = fieldLimit(field);
    e->setMaxLength(limit);
    const int chars = qMax(limit, 2) + 2;
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars + 12);
    m_edits[size_t(field)] = e;
    return e;
}

void EditorBinding::bind(Manager &manager)
{
    m_m = &manager;
    EditorState &model = manager.editor;
    for (int i = 0; i < editorFieldCount; ++i) {
        const EditorField f = EditorField(i);
        QLineEdit *e = m_edits[size_t(i)];
        if (!e)
            continue;
        e->setText(model.text(f));
        e->setValidator(new StorableTextValidator(e));
        connect(e, &QLineEdit::textEdited, &model, [&model, f](const QString &t) { model.setText(f, t); });
        e->installEventFilter(this);
    }
    connect(&model, &EditorState::changed, this, [this, &model](EditorField f, const QString &) {
        // What the field holds now: a filter may have changed it again since.
        QLineEdit *e = m_edits[size_t(f)];
        if (e && e->text() != model.text(f))
            e->setText(model.text(f));
    });
}

void EditorBinding::setReadOnly(bool readOnly)
{
    for (QLineEdit *e : m_edits)
        if (e)
            e->setReadOnly(readOnly);
}

bool EditorBinding::eventFilter(QObject *watched, QEvent *event)
{
    const auto bound = std::find(m_edits.begin(), m_edits.end(), watched);
    if (!m_checking || !m_m || bound == m_edits.end())
        return false;
    const EditorField field = EditorField(bound - m_edits.begin());
    if (event->type() == QEvent::FocusOut) {
        // While an exchange runs the boxes are read-only and their checks
        // wait: a message box must not come between "!" and the command.
        if (m_m->running())
            return false;
        // A message box or another window taking the focus is not the operator
        // leaving the box: only a move within the window runs its check.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        for (const auto &[checked, check] : leaveChecks)
            if (checked == field)
                check(*m_m);
    } else if (event->type() == QEvent::MouseButtonDblClick && field == EditorField::depthTenths) {
        // A double click on the tenths digit of the depth toggles it.
        toggleTenths(*m_m);
        return true;
    }
    return false;
}

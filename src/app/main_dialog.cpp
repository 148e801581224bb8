#include "app/main_dialog.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <climits>
#include <optional>

#include "app/anchor_layout.h"
#include "app/app_strings.h"
#include "app/dialog_units.h"
#include "app/dump_list_ctrl.h"
#include "app/chain_pane.h"
#include "app/latency_pane.h"
#include "app/left_text_check_box.h"
#include "app/main_dialog_impl.h"
#include "app/ixfr_serial_box.h"
#include "app/query_type_model.h"
#include "wire/transfer_progress.h"
#include "app/query_type_view.h"
#include "app/server_list_view.h"
#include "app/side_window.h"
#include "app/up_down_ctrl.h"
#include "app/vexor_resources.h"
#include "dnssec/trust_anchor.h"
#include "app/window_placement.h"
#include "text/text_encoding.h"
#include "wire/idna_name.h"
#include "wire/name_text.h"
#include "wire/opt_record_writer.h"
#include "wire/reverse_name.h"
#include "servers/ini_profile.h"
#include "servers/window_settings.h"
#include "wire/type_codes.h"

namespace vexor::app {

namespace {

// Room kept around a control scrolled into view, for its focus frame and a little context.
constexpr int kFocusMargin = 12;

// The type the reverse-lookup choice ticks.
constexpr uint16_t kPtrType = 12;

// Puts a control at its place in the template; tests find it by its name.
template <typename W>
W* Place(W* widget, const DialogBaseUnits& units, const char* name, int x, int y, int w, int h) {
    widget->setGeometry(MapDialogRect(units, x, y, w, h));
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A caption that the dialog font draws wider than its template room gets the room it needs,
// growing to the left where a control follows too closely on its right.
void FitLabel(QLabel* label, int rightLimit) {
    const int need = label->sizeHint().width();
    QRect r = label->geometry();
    if (need <= r.width()) return;
    r.setWidth(need);
    if (r.right() >= rightLimit) r.moveRight(rightLimit - 1);
    label->setGeometry(r);
}

// A push button that always shows when it has the keyboard focus: the style draws none on a
// flat picture button, nor one that stands out on the default button.
class CFocusButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QStylePainter painter(this);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        focus.backgroundColor = palette().color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
};

QPushButton* PushButton(QWidget* parent, const QString& caption) {
    auto* b = new CFocusButton(caption, parent);
    // Enter clicks the focused push button, else Query (the dialog's key handler).
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QPushButton* ImageButton(QWidget* parent, const char* picture, const QString& tip) {
    auto* b = new CFocusButton(parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFlat(true);
    b->setIcon(QIcon(QString::fromLatin1(picture)));
    b->setIconSize(QSize(13, 12));
    b->setToolTip(tip);
    return b;
}

// The name box's text without the spaces and tabs around it.
QString TypedQueryName(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

}  // namespace

CMainDialog::CMainDialog(MainDialogOptions options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)), log_(std::make_unique<OutputLog>()) {
    InitVexorResources();
    setWindowTitle(ApplicationTitle());
    setWindowIcon(QIcon(QStringLiteral(":/vexor.png")));
    // Minimise and maximise boxes and a sizing border: the template's size is the smallest.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    CreateControls();
    impl_ = std::make_unique<CMainDialogImpl>(*this,
                                              ServerListControls{serverList_, deleteButton_, upButton_, downButton_});
    RestoreWindowSize();
    InitControls();
    queryCommand_ = std::make_unique<QueryCommand>(*log_, static_cast<QueryHooks&>(*this));
    serverList_->setFocus();
}

CMainDialog::~CMainDialog() {
    OnDestroy();
    // The output list reads the log: it goes before the log does.
    delete outputList_;
    outputList_ = nullptr;
}

void CMainDialog::InitControls() {
    impl_->InitServerColumns();
    typeModel_ = new CQueryTypeModel(typeList_);
    timeoutEdit_->setMaxLength(2);
    nameEdit_->setMaxLength(255);
    impl_->LoadServers();
    typeList_->SetTypeModel(typeModel_);
    // The IXFR serial is asked for only while IXFR is ticked.
    connect(typeModel_, &QAbstractItemModel::dataChanged, this, [this] {
        const std::vector<uint16_t> ticked = typeModel_->TickedCodes();
        ixfrSerial_->SetIxfrTicked(std::find(ticked.begin(), ticked.end(), kTypeIxfr) != ticked.end());
    });
    timeoutEdit_->setText(QStringLiteral("2"));
    recursionCheck_->setChecked(true);
    tcpRetryCheck_->setChecked(true);
    onePerTypeCheck_->setChecked(true);  // servers refuse a message with more than one question
    reverseCombo_->setCurrentIndex(0);
    outputList_->InitColumn();
    RestoreSettings();
}

void CMainDialog::CreateControls() {
    const DialogBaseUnits u = BaseUnitsFor(font());
    anchors_ = std::make_unique<CAnchorLayout>(MapDialogRect(u, 0, 0, 585, 380).size());
    resize(anchors_->Base());

    // The controls sit on a page at least the template's size. A window that the screen keeps
    // smaller than that scrolls the page instead of squeezing the controls onto each other.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setGeometry(rect());
    auto* page = new QWidget;
    page->setMinimumSize(anchors_->Base());
    page->resize(anchors_->Base());
    scroll_->setWidget(page);
    page->installEventFilter(this);

    serversLabel_ = Place(new QLabel(QStringLiteral("DNS &Servers:"), page), u, "serversLabel", 7, 7, 45, 8);
    serverList_ = Place(new CServerListView(page), u, "serverList", 7, 19, 143, 75);
    addButton_ = Place(ImageButton(page, ":/button_add.png", QStringLiteral("Add New Server")), u, "addButton", 87, 7, 15, 12);
    deleteButton_ = Place(ImageButton(page, ":/button_delete.png", QStringLiteral("Delete Server")), u, "deleteButton", 103, 7, 15, 12);
    upButton_ = Place(ImageButton(page, ":/button_up.png", QStringLiteral("Move Up")), u, "upButton", 119, 7, 15, 12);
    downButton_ = Place(ImageButton(page, ":/button_down.png", QStringLiteral("Move Down")), u, "downButton", 135, 7, 15, 12);
    refreshButton_ = Place(PushButton(page, QStringLiteral("&Refresh")), u, "refreshButton", 7, 97, 50, 14);
    timeoutLabel_ = Place(new QLabel(QStringLiteral("Time&out: (sec)"), page), u, "timeoutLabel", 69, 100, 47, 8);
    timeoutEdit_ = Place(new QLineEdit(page), u, "timeoutEdit", 119, 97, 20, 14);
    timeoutSpin_ = Place(new CUpDownCtrl(timeoutEdit_, 0, 99, page), u, "timeoutSpin", 139, 97, 11, 14);
    recursionCheck_ = Place(new CLeftTextCheckBox(QStringLiteral("Desire Recursion:"), page), u, "recursionCheck", 7, 118, 143, 10);
    reverseLabel_ = Place(new QLabel(QStringLiteral("Reverse Lookup:"), page), u, "reverseLabel", 7, 138, 55, 8);
    reverseCombo_ = Place(new QComboBox(page), u, "reverseCombo", 66, 136, 84, 56);
    typesLabel_ = Place(new QLabel(QStringLiteral("Query &Types:"), page), u, "typesLabel", 7, 155, 143, 8);
    typeList_ = Place(new CQueryTypeView(page), u, "typeList", 7, 167, 144, 158);
    uncheckAllButton_ = Place(PushButton(page, QStringLiteral("&Uncheck All")), u, "uncheckAllButton", 7, 330, 50, 14);
    nameLabel_ = Place(new QLabel(QStringLiteral("&Domain Name/IP Address:"), page), u, "nameLabel", 160, 7, 94, 8);
    // The name box drops down the names asked before, the most recent first.
    nameCombo_ = Place(new QComboBox(page), u, "nameCombo", 160, 18, 364, 14);
    nameCombo_->setEditable(true);
    nameCombo_->setInsertPolicy(QComboBox::NoInsert);  // the window keeps the list itself
    nameCombo_->setCompleter(nullptr);  // what is typed is what is asked: no inline completion
    nameCombo_->setMaxVisibleItems(static_cast<int>(kRememberedNames));
    nameEdit_ = nameCombo_->lineEdit();
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    queryButton_ = Place(PushButton(page, QStringLiteral("&Query")), u, "queryButton", 528, 18, 50, 14);
    outputList_ = Place(new CDumpListCtrl(*log_, page), u, "outputList", 160, 36, 418, 290);
    clearOutputCheck_ = Place(new QCheckBox(QStringLiteral("C&lear the output for new query"), page), u, "clearOutputCheck", 160, 334, 141, 10);
    onePerTypeCheck_ = Place(new QCheckBox(QStringLiteral("One query &per type"), page), u, "onePerTypeCheck", 305, 334, 100, 10);
    // The transport options: a row of their own under the other option boxes.
    tcpRetryCheck_ = Place(new QCheckBox(QStringLiteral("Retry over TCP &when truncated"), page), u, "tcpRetryCheck", 160, 349, 141, 10);
    ednsCheck_ = Place(new QCheckBox(QStringLiteral("&EDNS (1232-byte replies, DNSSEC records)"), page), u, "ednsCheck", 305, 349, 170, 10);
    ixfrSerial_ = std::make_unique<CIxfrSerialBox>(
        Place(new QLabel(QStringLiteral("I&XFR serial:"), page), u, "ixfrSerialLabel", 478, 350, 44, 8),
        Place(new QLineEdit(page), u, "ixfrSerialEdit", 522, 347, 56, 12));
    // Trace from the root: on the row of the name's caption, above the name box it acts on.
    traceCheck_ = Place(new QCheckBox(QStringLiteral("Trace &from the root"), page), u, "traceCheck", 262, 6, 84, 10);
    rootHintsLabel_ = Place(new QLabel(QStringLiteral("Root &hints file:"), page), u, "rootHintsLabel", 350, 7, 54, 8);
    rootHintsEdit_ = Place(new QLineEdit(page), u, "rootHintsEdit", 406, 5, 172, 12);
    rootHintsEdit_->setPlaceholderText(QString::fromLatin1(kDefaultRootHintsPath));
    rootHintsLabel_->setBuddy(rootHintsEdit_);
    // Many servers side by side: a row of their own under the type list's button, and the
    // repeat count beside the other option boxes.
    compareCheck_ = Place(new QCheckBox(QStringLiteral("As&k every ticked server"), page), u, "compareCheck", 7, 349, 143, 10);
    repeatLabel_ = Place(new QLabel(QStringLiteral("Repeat:"), page), u, "repeatLabel", 408, 336, 27, 8);
    repeatSpin_ = Place(new QSpinBox(page), u, "repeatSpin", 436, 332, 36, 14);
    repeatSpin_->setRange(1, kMaxRepeat);
    repeatLabel_->setBuddy(repeatSpin_);
    // DNSSEC validation: a row of its own at the foot of both columns.
    validateCheck_ = Place(new QCheckBox(QStringLiteral("&Validate DNSSEC"), page), u, "validateCheck", 7, 364, 143, 10);
    trustAnchorLabel_ = Place(new QLabel(QStringLiteral("Trust a&nchor file:"), page), u, "trustAnchorLabel", 160, 365, 62, 8);
    trustAnchorEdit_ = Place(new QLineEdit(page), u, "trustAnchorEdit", 224, 363, 354, 12);
    trustAnchorEdit_->setPlaceholderText(QString::fromLatin1(kDefaultTrustAnchorPath));
    trustAnchorLabel_->setBuddy(trustAnchorEdit_);
    aboutButton_ = Place(PushButton(page, QStringLiteral("&About...")), u, "aboutButton", 475, 330, 50, 14);
    closeButton_ = Place(PushButton(page, QStringLiteral("&Close")), u, "closeButton", 528, 330, 50, 14);
    auto* separator = Place(new QFrame(page), u, "separator", 155, 7, 1, 366);
    separator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    separator->setFixedWidth(2);
    queryButton_->setDefault(true);

    FitLabel(serversLabel_, addButton_->x());
    FitLabel(timeoutLabel_, timeoutEdit_->x() - 2);
    FitLabel(rootHintsLabel_, rootHintsEdit_->x() - 2);
    FitLabel(trustAnchorLabel_, trustAnchorEdit_->x() - 2);
    FitLabel(reverseLabel_, reverseCombo_->x() - 2);

    // The closed combo box takes its natural height; the template's height is the dropped list's.
    reverseCombo_->resize(reverseCombo_->width(), reverseCombo_->sizeHint().height());
    reverseCombo_->addItems({QStringLiteral("No"), QStringLiteral("IPv4"), QStringLiteral("IPv6")});

    // A label's mnemonic moves the focus to the control after it in the template.
    serversLabel_->setBuddy(serverList_);
    timeoutLabel_->setBuddy(timeoutEdit_);
    typesLabel_->setBuddy(typeList_);
    nameLabel_->setBuddy(nameCombo_);

    timeoutEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeoutEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), timeoutEdit_));
    connect(timeoutEdit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { timeoutSeconds_.store(LeadingNumber(text)); });

    // The tab order is the template order.
    QWidget* const order[] = {serverList_,   addButton_,      deleteButton_, upButton_,   downButton_,
                              refreshButton_, timeoutEdit_,   recursionCheck_, reverseCombo_, typeList_,
                              uncheckAllButton_, compareCheck_, traceCheck_, rootHintsEdit_, nameCombo_,  queryButton_,
                              outputList_, clearOutputCheck_, onePerTypeCheck_, repeatSpin_, tcpRetryCheck_, ednsCheck_,
                              ixfrSerial_->Edit(), validateCheck_, trustAnchorEdit_, aboutButton_, closeButton_};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    // A control reached from the keyboard scrolls into view.
    for (QWidget* w : order) w->installEventFilter(this);

    // A larger window gives its extra width to the name box and the output list, its extra
    // height to the output list and the type list; the settings column keeps its width.
    anchors_->Add(typeList_, StretchHeight);
    anchors_->Add(separator, StretchHeight);
    anchors_->Add(uncheckAllButton_, FollowBottom);
    anchors_->Add(nameCombo_, StretchWidth);
    anchors_->Add(rootHintsEdit_, StretchWidth);
    anchors_->Add(queryButton_, FollowRight);
    anchors_->Add(outputList_, StretchWidth | StretchHeight);
    for (QWidget* w : {static_cast<QWidget*>(clearOutputCheck_), static_cast<QWidget*>(onePerTypeCheck_),
                       static_cast<QWidget*>(tcpRetryCheck_), static_cast<QWidget*>(ednsCheck_),
                       static_cast<QWidget*>(compareCheck_), static_cast<QWidget*>(repeatLabel_),
                       static_cast<QWidget*>(repeatSpin_), static_cast<QWidget*>(validateCheck_),
                       static_cast<QWidget*>(trustAnchorLabel_)})
        anchors_->Add(w, FollowBottom);
    anchors_->Add(trustAnchorEdit_, StretchWidth | FollowBottom);
    anchors_->Add(ixfrSerial_->Label(), FollowRight | FollowBottom);
    anchors_->Add(ixfrSerial_->Edit(), FollowRight | FollowBottom);
    anchors_->Add(aboutButton_, FollowRight | FollowBottom);
    anchors_->Add(closeButton_, FollowRight | FollowBottom);

    connect(addButton_, &QPushButton::clicked, this, &CMainDialog::OnAddServer);
    connect(deleteButton_, &QPushButton::clicked, this, &CMainDialog::OnDeleteServer);
    connect(upButton_, &QPushButton::clicked, this, &CMainDialog::MoveServerUp);
    connect(downButton_, &QPushButton::clicked, this, &CMainDialog::MoveServerDown);
    connect(refreshButton_, &QPushButton::clicked, this, &CMainDialog::OnRefresh);
    connect(queryButton_, &QPushButton::clicked, this, &CMainDialog::OnQuery);
    connect(uncheckAllButton_, &QPushButton::clicked, this, &CMainDialog::OnUncheckAll);
    connect(reverseCombo_, &QComboBox::activated, this, &CMainDialog::OnReverseLookupChanged);
    connect(aboutButton_, &QPushButton::clicked, this, &CMainDialog::appAboutRequested);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

bool CMainDialog::QueryRunning() const { return queryCommand_ && queryCommand_->Running(); }

const ServerList& CMainDialog::Servers() const { return impl_->Servers(); }

void CMainDialog::OnAddServer() { impl_->OnAddServer(); }
void CMainDialog::OnDeleteServer() { impl_->OnDeleteServer(); }
bool CMainDialog::MoveServerUp() { return impl_->MoveServerUp(); }
bool CMainDialog::MoveServerDown() { return impl_->MoveServerDown(); }
void CMainDialog::OnRefresh() { impl_->OnRefresh(); }

void CMainDialog::OnUncheckAll() { typeModel_->UncheckAll(); }

void CMainDialog::OnReverseLookupChanged() {
    typeModel_->SetTicked(kPtrType, reverseCombo_->currentIndex() != 0);
}

QueryRequest CMainDialog::BuildRequest() const {
    QueryRequest request;
    request.name = TypedQueryName(nameEdit_->text()).toStdU16String();
    const int reverse = reverseCombo_->currentIndex();
    request.reverse = reverse == 1 ? ReverseLookup::IPv4 : reverse == 2 ? ReverseLookup::IPv6 : ReverseLookup::No;
    request.typeRowCount = typeModel_->TypeCount();
    request.tickedTypes = typeModel_->TickedCodes();
    // An address typed without a reverse lookup chosen asks for its name, whatever is ticked.
    if (request.reverse == ReverseLookup::No) {
        if (std::optional<std::string> ptr = ReverseLookupName(Utf16ToUtf8(request.name))) {
            request.name = Utf8ToUtf16(*ptr);
            request.tickedTypes = {kTypePtr};
        }
    }
    // The ticks and the order are the core list's.
    const ServerList& servers = impl_->Servers();
    for (int i = 0; i < servers.Count(); ++i) {
        const ServerRow& row = servers.Row(i);
        QueryServerRow server;
        server.ticked = row.checked;
        server.hasEntry = row.entry != nullptr;
        if (row.entry) {
            server.address = row.entry->address;
            server.form = row.entry->form;
        }
        request.servers.push_back(server);
    }
    request.recursion = recursionCheck_->isChecked();
    request.clearOutput = clearOutputCheck_->isChecked();
    request.onePerType = onePerTypeCheck_->isChecked();
    request.tcpRetry = tcpRetryCheck_->isChecked();
    request.ixfrSerial = ixfrSerial_->Serial();
    request.trace = traceCheck_->isChecked();
    request.rootHintsPath = rootHintsEdit_->text().trimmed().toStdString();
    request.compare = compareCheck_->isChecked();
    request.repeat = repeatSpin_->value();
    request.validate = validateCheck_->isChecked();
    request.trustAnchorPath = trustAnchorEdit_->text().trimmed().toStdString();
    // EDNS from the window: the usual payload size, with DNSSEC records.
    if (ednsCheck_->isChecked()) {
        request.ednsPayload = kDefaultEdnsPayload;
        request.dnssecOk = true;
    }
    return request;
}

void CMainDialog::OnQuery() {
    if (!queryCommand_) return;
    // A click means what the button shows: the caption and this flag change together, here.
    if (showsAbort_) {
        queryCommand_->Abort();
        return;
    }
    switch (queryCommand_->Start(BuildRequest())) {
        case QueryStartResult::Started:
            // The chart shows the run that is starting: its window comes with its first comparison,
            // and goes while servers are asked in order.
            if (latencyPane_) {
                latencyPane_->Chart()->Clear();
                if (!compareCheck_->isChecked()) latencyPane_->hide();
            }
            if (chainPane_) {
                chainPane_->Picture()->Clear();
                if (!validateCheck_->isChecked()) chainPane_->hide();
            }
            ShowQueryRunning(true);
            RememberAskedName(TypedQueryName(nameEdit_->text()));
            break;
        case QueryStartResult::AbortRequested:
            break;
        case QueryStartResult::EmptyName:
            QMessageBox::warning(this, ApplicationTitle(), MessageEnterName());
            nameEdit_->setFocus();
            break;
        case QueryStartResult::NoType:
            QMessageBox::warning(this, ApplicationTitle(), MessageNoType());
            break;
        case QueryStartResult::BadName: {
            const QString typed = nameEdit_->text();
            const AsciiName ascii = ToAsciiName(typed.toStdU16String());
            // Plain text, and the name in the form the rows show it: its control characters
            // cannot break the message's lines.
            QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
                            MessageBadName(QString::fromStdU16String(TypedNameText(typed.toStdU16String())),
                                           QString::fromStdU16String(ascii.problem)),
                            QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
            nameEdit_->setFocus();
            break;
        }
    }
}

// --- hooks: on the query command's thread -------------------------------------------------

int CMainDialog::TimeoutSeconds() { return timeoutSeconds_.load(); }

void CMainDialog::ResetOutput(bool clear) {
    // The log itself is thread-safe; the view follows through its model.
    if (clear) log_->Clear();
    QMetaObject::invokeMethod(this, [this, clear] { outputList_->ResetView(clear); }, Qt::QueuedConnection);
}

void CMainDialog::WorkerBusy(bool busy) {
    QMetaObject::invokeMethod(
        this,
        [this, busy] {
            if (busy)
                setCursor(Qt::BusyCursor);
            else
                unsetCursor();
        },
        Qt::QueuedConnection);
}

void CMainDialog::ComparisonMade(const Comparison& comparison) {
    // The bars are made here, from the comparison that lives only for this call.
    QMetaObject::invokeMethod(
        this,
        [this, section = LatencySectionOf(comparison)]() mutable {
            ShowLatencyWindow();
            latencyPane_->Chart()->AddSection(std::move(section));
        },
        Qt::QueuedConnection);
}

void CMainDialog::AnswerValidated(const ChainOfTrust& chain) {
    QMetaObject::invokeMethod(
        this,
        [this, chain]() mutable {
            ShowChainWindow();
            chainPane_->Picture()->AddChain(std::move(chain));
        },
        Qt::QueuedConnection);
}

void CMainDialog::QueryFinished(const QueryOutcome& outcome) {
    QMetaObject::invokeMethod(this, [this, outcome] { OnQueryFinished(outcome); }, Qt::QueuedConnection);
}

// --- back on the window's thread ------------------------------------------------------------

void CMainDialog::OnQueryFinished(const QueryOutcome& outcome) {
    firstLine_ = outcome.firstLine;
    ShowQueryRunning(false);
    unsetCursor();
    if (outcome.packetFailed) {
        emit queryFinished();
        return;  // the view stays where it is
    }
    outputList_->Flush();
    if (outcome.firstLine >= 0) outputList_->ScrollToLine(outcome.firstLine);
    // A window that is going away shows no more boxes.
    if (outcome.noServerTicked && queryCommand_) QMessageBox::warning(this, ApplicationTitle(), MessageNoServer());
    emit queryFinished();
}

void CMainDialog::ShowLatencyWindow() {
    if (!latencyPane_) {
        // A window of its own beside this one, so the report and the chart are seen together.
        latencyPane_ = new CLatencyPane(this);
        MakeSideWindow(*this, *latencyPane_, QStringLiteral("Vexor - Latency"), QSize(560, 320));
    }
    if (!latencyPane_->isVisible()) latencyPane_->show();
}

void CMainDialog::ShowChainWindow() {
    if (!chainPane_) {
        chainPane_ = new CChainPane(this);
        MakeSideWindow(*this, *chainPane_, QStringLiteral("Vexor - Chain of Trust"), QSize(640, 480));
    }
    if (!chainPane_->isVisible()) chainPane_->show();
}

void CMainDialog::ShowQueryRunning(bool running) {
    showsAbort_ = running;
    queryButton_->setText(running ? QStringLiteral("&Abort") : QStringLiteral("&Query"));
    // "&Abort" and "&About..." share Alt+A: while a query runs, the key is Abort's alone.
    aboutButton_->setShortcut(running ? QKeySequence() : QKeySequence::mnemonic(aboutButton_->text()));
    outputList_->clearOutputAction->setEnabled(!running);
}

void CMainDialog::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && plain) {
        // A focused push button takes Enter as a click; anywhere else Enter presses Query (or
        // Abort, as the button shows).
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            queryButton_->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // One key must never lose a report: Escape aborts a running query and never closes.
        if (showsAbort_) OnQuery();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMainDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (scroll_) scroll_->setGeometry(rect());
}

bool CMainDialog::eventFilter(QObject* watched, QEvent* event) {
    if (scroll_ && watched == scroll_->widget() && event->type() == QEvent::Resize) {
        anchors_->Apply(scroll_->widget()->size());
    } else if (event->type() == QEvent::FocusIn && scroll_) {
        // Only where the focus moved to the control: on a click the page must not move under the
        // mouse, nor jump back when the window or a popup hands the focus back to where it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            scroll_->ensureWidgetVisible(static_cast<QWidget*>(watched), kFocusMargin, kFocusMargin);
    }
    return QDialog::eventFilter(watched, event);
}

void CMainDialog::RestoreWindowSize() {
    QSize remembered;
    std::optional<QPoint> rememberedPlace;
    bool maximized = false;
    if (!options_.profilePath.empty()) {
        const IniProfile profile(options_.profilePath);
        remembered = QSize(profile.GetProfileInt(kWindowSection, u"Width", 0), profile.GetProfileInt(kWindowSection, u"Height", 0));
        maximized = profile.GetProfileInt(kWindowSection, u"Maximized", 0) != 0;
        const int x = profile.GetProfileInt(kWindowSection, u"X", INT_MIN);
        const int y = profile.GetProfileInt(kWindowSection, u"Y", INT_MIN);
        if (x != INT_MIN && y != INT_MIN) rememberedPlace = QPoint(x, y);
    }
    // The frame's title bar comes on top of the window's own height.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    QRect room = primary ? primary->availableGeometry() : QRect();
    // The size is fitted to the screen the window goes back to.
    if (rememberedPlace) {
        for (const QRect& s : screens)
            if (s.contains(*rememberedPlace)) room = s;
    }
    QSize available;
    if (room.isValid()) available = room.size() - QSize(0, titleBar);
    const WindowFit fit = FitWindow(anchors_->Base(), remembered, available);
    setMinimumSize(fit.minimum);
    resize(fit.size);
    if (room.isValid()) move(PlaceWindow(screens, primary ? primary->availableGeometry() : room, fit.size, titleBar, rememberedPlace));
    if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainDialog::SaveWindowSize() {
    if (options_.profilePath.empty()) return;
    const bool maximized = isMaximized();
    QSize s = size();
    if (maximized && normalGeometry().isValid() && !normalGeometry().isEmpty()) s = normalGeometry().size();
    auto number = [](int v) { return QString::number(v).toStdU16String(); };
    ProfileKeys keys = {{u"Width", number(s.width())}, {u"Height", number(s.height())}, {u"Maximized", maximized ? u"1" : u"0"}};
    // The place of the frame; a maximised window keeps the one it had before.
    if (!maximized) {
        keys.emplace_back(u"X", number(pos().x()));
        keys.emplace_back(u"Y", number(pos().y()));
    }
    // Only the window's own section changes; a profile that cannot be written keeps the old size.
    IniProfile(options_.profilePath).WriteSection(kWindowSection, keys);
}

void CMainDialog::done(int result) {
    OnDestroy();
    QDialog::done(result);
}

void CMainDialog::OnDestroy() {
    if (!queryCommand_) return;
    queryCommand_.reset();  // aborts a running query and waits for its thread
    impl_->Shutdown();
    SaveSettings();
    SaveWindowSize();
}

void CMainDialog::RememberAskedName(const QString& name) {
    RememberName(names_, name.toStdU16String());
    // The text in the box stays as it is while the list under it changes.
    const QString text = nameEdit_->text();
    const QSignalBlocker quiet(nameCombo_);
    nameCombo_->clear();
    for (const std::u16string& n : names_) nameCombo_->addItem(QString::fromStdU16String(n));
    nameCombo_->setCurrentIndex(-1);
    nameEdit_->setText(text);
}

void CMainDialog::RestoreSettings() {
    if (options_.profilePath.empty()) return;
    const std::optional<WindowSettings> kept = ReadWindowSettings(IniProfile(options_.profilePath));
    if (!kept) return;  // a first start: the usual choices
    typeModel_->UncheckAll();
    for (uint16_t code : kept->tickedTypes) typeModel_->SetTicked(code, true);
    recursionCheck_->setChecked(kept->recursion);
    onePerTypeCheck_->setChecked(kept->onePerType);
    tcpRetryCheck_->setChecked(kept->tcpRetry);
    ednsCheck_->setChecked(kept->edns);
    clearOutputCheck_->setChecked(kept->clearOutput);
    compareCheck_->setChecked(kept->compare);
    repeatSpin_->setValue(kept->repeat);
    timeoutEdit_->setText(QString::number(kept->timeoutSeconds));
    traceCheck_->setChecked(kept->trace);
    rootHintsEdit_->setText(QString::fromStdU16String(kept->rootHints));
    validateCheck_->setChecked(kept->validate);
    trustAnchorEdit_->setText(QString::fromStdU16String(kept->trustAnchor));
    QAbstractItemModel* servers = serverList_->model();
    const ServerList& list = impl_->Servers();
    for (int i = 0; i < list.Count(); ++i) {
        const std::string text = FormatServerForm(list.Row(i).entry->form);
        if (std::find(kept->untickedServers.begin(), kept->untickedServers.end(), text) != kept->untickedServers.end())
            servers->setData(servers->index(i, 0), Qt::Unchecked, Qt::CheckStateRole);
    }
    names_.clear();
    for (auto it = kept->names.rbegin(); it != kept->names.rend(); ++it) RememberName(names_, *it);
    if (!names_.empty()) RememberAskedName(QString::fromStdU16String(names_.front()));
    nameEdit_->clear();
}

void CMainDialog::SaveSettings() {
    if (options_.profilePath.empty()) return;
    WindowSettings s;
    s.tickedTypes = typeModel_->TickedCodes();
    s.recursion = recursionCheck_->isChecked();
    s.onePerType = onePerTypeCheck_->isChecked();
    s.tcpRetry = tcpRetryCheck_->isChecked();
    s.edns = ednsCheck_->isChecked();
    s.clearOutput = clearOutputCheck_->isChecked();
    s.compare = compareCheck_->isChecked();
    s.repeat = repeatSpin_->value();
    s.timeoutSeconds = std::clamp(timeoutEdit_->text().toInt(), 0, 99);
    s.trace = traceCheck_->isChecked();
    s.rootHints = rootHintsEdit_->text().trimmed().toStdU16String();
    s.validate = validateCheck_->isChecked();
    s.trustAnchor = trustAnchorEdit_->text().trimmed().toStdU16String();
    const ServerList& list = impl_->Servers();
    for (int i = 0; i < list.Count(); ++i)
        if (!list.Row(i).checked) s.untickedServers.push_back(FormatServerForm(list.Row(i).entry->form));
    s.names = names_;
    // A profile that cannot be written keeps the settings it had; the servers' save says so.
    IniProfile profile(options_.profilePath);
    WriteWindowSettings(profile, s);
}

}  // namespace vexor::app

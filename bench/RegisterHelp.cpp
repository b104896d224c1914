#include "bench/RegisterHelp.h"

#include <QByteArray>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <filesystem>
#include <utility>

#include "context/AdvancedSettings.h"
#include "context/SettingsStore.h"
#include "link/ScalerModels.h"
#include "platform/HelpViewer.h"

namespace vex {

namespace {

// Pages of the help file are addressed as "chm:/page.htm", so that a link
// resolves against the page it is on and never against the file system.
const QString kPageScheme = QStringLiteral("chm");
constexpr const char* kStartPage = "/start.htm";

QUrl PageUrl(const std::string& page) {
    QUrl url;
    url.setScheme(kPageScheme);
    const auto hash = page.find('#');
    url.setPath(QString::fromStdString(page.substr(0, hash)));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(page.substr(hash + 1)));
    return url;
}

}  // namespace

// A text browser whose pages and images come out of the open help file. A
// link to another page of the file opens it here; any other link (another
// scheme, a file on disk, a web address) does nothing.
class RegisterHelpBrowser : public QTextBrowser {
public:
    explicit RegisterHelpBrowser(QWidget* parent) : QTextBrowser(parent) {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
    }

    void SetHelpFile(std::shared_ptr<platform::HelpViewer> file) { file_ = std::move(file); }

    void ShowPage(const QUrl& url) {
        if (url == source())
            reload();
        else
            setSource(url, QTextDocument::HtmlResource);
    }

    QVariant loadResource(int /*type*/, const QUrl& name) override {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!file_ || url.scheme() != kPageScheme) return {};
        const auto bytes = file_->ReadPage(url.path(QUrl::FullyDecoded).toStdString());
        if (!bytes) return {};
        return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }

private:
    void FollowLink(const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty()) {
            if (link.hasFragment()) scrollToAnchor(link.fragment());
            return;
        }
        const QUrl url = link.isRelative() ? source().resolved(link) : link;
        if (!file_ || url.scheme() != kPageScheme) return;
        if (!file_->ReadPage(url.path(QUrl::FullyDecoded).toStdString())) return;
        ShowPage(url);
    }

    std::shared_ptr<platform::HelpViewer> file_;
};

// The help window of the bench (the help file's window type "BDWType"): one
// top-level window with the page; the user's close hides it. It never keeps
// the program running once the main window has closed.
class RegisterHelp::Window : public QWidget {
public:
    Window() : QWidget(nullptr, Qt::Window) {
        setAttribute(Qt::WA_QuitOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new RegisterHelpBrowser(this);
        layout->addWidget(browser);
        resize(640, 480);
    }

    void Show(std::shared_ptr<platform::HelpViewer> file, const std::string& page) {
        const std::string title = file->Title();
        setWindowTitle(QString::fromStdString(title.empty() ? "Help" : title));
        browser->SetHelpFile(std::move(file));
        browser->ShowPage(PageUrl(page));
        show();
        raise();
    }

    std::string ShownPage() const {
        const QUrl url = browser->source();
        std::string page = url.path(QUrl::FullyDecoded).toStdString();
        if (url.hasFragment()) {
            page += '#';
            page += url.fragment(QUrl::FullyDecoded).toStdString();
        }
        return page;
    }

    RegisterHelpBrowser* browser = nullptr;
};

RegisterHelp::RegisterHelp(SettingsStore& settings, AdvancedSettings& advanced)
    : settings_(settings), advanced_(advanced) {}

RegisterHelp::~RegisterHelp() = default;

void RegisterHelp::TakeHelpFilePath() { helpFilePath_ = advanced_.HelpFilePathSetting(); }

bool RegisterHelp::HelpFileExists() const {
    std::error_code ec;
    return !helpFilePath_.empty() && std::filesystem::is_regular_file(helpFilePath_, ec);
}

std::optional<std::string> RegisterHelp::HelpFileProblem() {
    std::string problem;
    if (OpenHelpFile(&problem)) return std::nullopt;
    return problem;
}

std::shared_ptr<platform::HelpViewer> RegisterHelp::OpenHelpFile(std::string* problem) {
    DropClosedFile();
    std::error_code sizeError, timeError;
    const bool exists = HelpFileExists();
    const FileVersion version{helpFilePath_, exists ? std::filesystem::file_size(helpFilePath_, sizeError) : 0,
                              exists ? std::filesystem::last_write_time(helpFilePath_, timeError)
                                     : std::filesystem::file_time_type()};
    if (!exists || sizeError || timeError) {
        *problem = kNoHelpFileMessage;
        return nullptr;
    }
    if (file_ && fileVersion_ == version) return file_;
    file_.reset();
    if (refusedVersion_ == version) {
        *problem = refusal_;
        return nullptr;
    }
    auto file = std::make_shared<platform::HelpViewer>(platform::HelpViewer::ReaderIn(settings_.ProgramFolder()));
    if (!file->Open(helpFilePath_, problem)) {
        if (file->FileDamaged()) {
            refusedVersion_ = version;
            refusal_ = *problem;
        }
        return nullptr;
    }
    file_ = std::move(file);
    fileVersion_ = version;
    return file_;
}

void RegisterHelp::DropClosedFile() {
    if (!file_ || file_->IsOpen()) return;
    if (file_->FileDamaged()) {
        refusedVersion_ = fileVersion_;
        refusal_ = file_->LastError();
    }
    file_.reset();
}

int32_t RegisterHelp::TopicFor(int32_t topic, int32_t modelSlot) const {
    const ScalerModelRow* model = ScalerModelRowOfSlot(modelSlot);
    if (model == nullptr || model->lockedHelpTopic == 0 || settings_.FullSpecHelp == 1) return topic;
    return model->lockedHelpTopic;
}

bool RegisterHelp::IsHelpWindowOpen() const { return window_ && !window_->isHidden(); }

bool RegisterHelp::ShowTopic(int32_t topic) { return Show(topic).shown; }

bool RegisterHelp::ShowStartPage() { return Show(std::nullopt).shown; }

std::optional<std::string> RegisterHelp::ShowTopicAsked(int32_t topic) { return Show(topic).problem; }

std::optional<std::string> RegisterHelp::ShowStartPageAsked() { return Show(std::nullopt).problem; }

RegisterHelp::Shown RegisterHelp::Show(std::optional<int32_t> topic) {
    std::string problem;
    const std::shared_ptr<platform::HelpViewer> file = OpenHelpFile(&problem);
    if (!file) return {false, problem};
    const std::optional<std::string> page =
        topic ? file->TopicOf(static_cast<uint32_t>(*topic)) : std::optional<std::string>(kStartPage);
    if (!page) return {};
    if (!file->ReadPage(*page)) {
        // No such page, or the file closed on it: damaged there, or its
        // reader failed.
        if (file->IsOpen()) return {};
        const std::string why = file->LastError();
        DropClosedFile();
        return {false, why};
    }
    if (!window_) window_ = std::make_unique<Window>();
    window_->Show(file, *page);
    return {true, std::nullopt};
}

QWidget* RegisterHelp::HelpWindow() const { return window_.get(); }

std::string RegisterHelp::ShownPage() const { return window_ ? window_->ShownPage() : std::string(); }

}  // namespace vex

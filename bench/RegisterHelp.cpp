#include "bench/RegisterHelp.h"

#include <QByteArray>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <utility>

#include "context/AdvancedSettings.h"
#include "context/SettingsStore.h"
#include "link/ScalerModels.h"
#include "platform/HelpViewer.h"
#include "ui/Dialogs.h"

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

// A text browser whose pages and images come out of the open help file. The
// page it shows is the one the help read for it, never read a second time
// (a second read could fail where the first did not, and leave the window
// blank with nothing said). A link to another page of the file goes back to
// the help (RegisterHelp::FollowLink); any other link (another scheme, a
// file on disk, a web address) does nothing.
class RegisterHelpBrowser : public QTextBrowser {
public:
    RegisterHelpBrowser(QWidget* parent, std::function<void(const std::string&)> followLink)
        : QTextBrowser(parent), followLink_(std::move(followLink)) {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
    }

    // Shows page, whose bytes were read from file.
    void ShowPage(std::shared_ptr<platform::HelpViewer> file, const std::string& page, std::string bytes) {
        file_ = std::move(file);
        const QUrl url = PageUrl(page);
        shownPage_ = url.adjusted(QUrl::RemoveFragment);
        shownBytes_ = std::move(bytes);
        if (url == source())
            reload();
        else
            setSource(url, QTextDocument::HtmlResource);
    }

    const std::shared_ptr<platform::HelpViewer>& File() const { return file_; }

    QVariant loadResource(int /*type*/, const QUrl& name) override {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (url.scheme() != kPageScheme) return {};
        if (url.adjusted(QUrl::RemoveFragment) == shownPage_)
            return QByteArray(shownBytes_.data(), static_cast<qsizetype>(shownBytes_.size()));
        if (!file_) return {};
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
        if (url.scheme() != kPageScheme) return;
        std::string page = url.path(QUrl::FullyDecoded).toStdString();
        if (url.hasFragment()) page += "#" + url.fragment(QUrl::FullyDecoded).toStdString();
        followLink_(page);
    }

    std::function<void(const std::string&)> followLink_;
    std::shared_ptr<platform::HelpViewer> file_;
    QUrl shownPage_;
    std::string shownBytes_;
};

// The help window of the bench (the help file's window type "BDWType"): one
// top-level window with the page; the user's close hides it. It never keeps
// the program running once the main window has closed.
class RegisterHelp::Window : public QWidget {
public:
    explicit Window(std::function<void(const std::string&)> followLink) : QWidget(nullptr, Qt::Window) {
        setAttribute(Qt::WA_QuitOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new RegisterHelpBrowser(this, std::move(followLink));
        layout->addWidget(browser);
        resize(640, 480);
    }

    void Show(std::shared_ptr<platform::HelpViewer> file, const std::string& page, std::string bytes) {
        const std::string title = file->Title();
        setWindowTitle(QString::fromStdString(title.empty() ? "Help" : title));
        browser->ShowPage(std::move(file), page, std::move(bytes));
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

RegisterHelp::RegisterHelp(SettingsStore& settings, AdvancedSettings& advanced, ui::Dialogs& dialogs)
    : settings_(settings), advanced_(advanced), dialogs_(dialogs) {}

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
    return ShowPage(file, *page);
}

RegisterHelp::Shown RegisterHelp::ShowPage(const std::shared_ptr<platform::HelpViewer>& file, const std::string& page) {
    std::optional<std::string> bytes = file->ReadPage(page);
    if (!bytes) {
        // No such page, or the file closed on it: damaged there, or its
        // reader failed.
        if (file->IsOpen()) return {};
        const std::string why = file->LastError();
        DropClosedFile();
        return {false, why};
    }
    if (!window_) window_ = std::make_unique<Window>([this](const std::string& linked) { FollowLink(linked); });
    window_->Show(file, page, std::move(*bytes));
    return {true, std::nullopt};
}

void RegisterHelp::FollowLink(const std::string& page) {
    // The page comes from the file the window shows; once that has closed
    // (its reader ended or did not answer in time), the click asks for it as
    // F1 asks for a topic: from the help file, in a new reader.
    std::shared_ptr<platform::HelpViewer> file = window_->browser->File();
    std::string problem;
    if (!file || !file->IsOpen()) file = OpenHelpFile(&problem);
    const Shown shown = file ? ShowPage(file, page) : Shown{false, problem};
    if (shown.problem) dialogs_.MessageBox(*shown.problem, "", ui::MB_OK);
}

QWidget* RegisterHelp::HelpWindow() const { return window_.get(); }

std::string RegisterHelp::ShownPage() const { return window_ ? window_->ShownPage() : std::string(); }

}  // namespace vex

// A mail's pictures come from anyone: a sender can name a server that
// answers slowly, never, or with far more than a picture. So each request
// has two bounds besides the client's own waits: the body may not pass
// kPictureLimit, and a watch on the owner's thread aborts a picture still
// running after kPictureTime.
//
// A body without Content-Length ends with the server's close, which the
// client notes and then waits out its flow time: such a picture is whole
// when the last events it saw held the close, and the short flow time keeps
// that tail brief. Nothing
// of the person goes out with a request: the client keeps no cookies and
// adds no header beyond its own; user information in an address is dropped
// by the URL splitter and never becomes an Authorization header.
#include "mail/PictureFetch.h"

#include "mail/TransferFailure.h"
#include "net/HttpClient.h"
#include "platform/net/EventSocket.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr uint32_t kWaitMilliseconds = 10000;
constexpr uint32_t kFlowMilliseconds = 3000;
constexpr int kWatchMilliseconds = 200;
constexpr int kStatusOk = 200;
// 25 million pixels: a screenshot of two 4K screens side by side, 100 MB
// once decoded.
constexpr long long kLargestPixels = 25'000'000;

// The client of one picture. A connect starts only while the fetch goes on:
// the new socket resets the abort event, so a cancel that came just before
// it would otherwise be lost.
class PictureClient : public CHttpClient
{
public:
    explicit PictureClient(const std::atomic<bool>& stop) : stop_(stop)
    {
        m_useCookies = 0;
        m_timeout = kWaitMilliseconds;
        m_flowTimeout = kFlowMilliseconds;
    }

    int Connect(const std::string& host, unsigned short port) override
    {
        return stop_ ? 0 : CHttpClient::Connect(host, port);
    }

    // Anything but a picture is known from the head: the rest of the answer
    // (an error page, or its close) is not waited for.
    int OnData(char* buffer, int length) override
    {
        int more = CHttpClient::OnData(buffer, length);
        return more == 1 && m_state == kReceivingBody && ResponseStatus(*this) != kStatusOk ? 0
                                                                                            : more;
    }

private:
    const std::atomic<bool>& stop_;
};

// "http://user:password@host/": the splitter would drop the words, but
// through a proxy the whole address is the request line.
bool NamesCredentials(const std::string& address)
{
    size_t start = address.find("//");
    if (start == std::string::npos)
        return false;
    size_t end = address.find_first_of("/?#", start + 2);
    return address.substr(start + 2, end - start - 2).find('@') != std::string::npos;
}

// A few megabytes of file may claim a picture of gigabytes: one whose header
// states more than kLargestPixels is refused before anything is decoded.
QImage Decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kLargestPixels)
        return {};
    return reader.read();
}

} // namespace

PictureFetch::PictureFetch(std::vector<std::string> addresses, Delivery deliver,
                           std::function<void()> finished)
    : deliver_(std::move(deliver)), finished_(std::move(finished))
{
    connect(&watch_, &QTimer::timeout, this, [this] { WatchCurrent(); });
    watch_.start(kWatchMilliseconds);
    worker_ = std::thread([this, addresses = std::move(addresses)] { Work(addresses); });
}

PictureFetch::~PictureFetch()
{
    stop_ = true;
    {
        std::lock_guard lock(currentMutex_);
        if (current_)
            current_->m_abortEvent.Signal();
    }
    worker_.join();
}

void PictureFetch::Work(const std::vector<std::string>& addresses)
{
    for (size_t index = 0; index < addresses.size() && !stop_; ++index) {
        QImage pixels = FetchOne(addresses[index]);
        QMetaObject::invokeMethod(
            this, [this, index, pixels] { deliver_(index, pixels); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            running_ = false;
            watch_.stop();
            finished_();
        },
        Qt::QueuedConnection);
}

QImage PictureFetch::FetchOne(const std::string& address)
{
    if (NamesCredentials(address))
        return {};
    PictureClient client(stop_);
    QByteArray bytes;
    client.m_bodySink = [&](const char* data, size_t size) {
        if (client.m_contentLength > kPictureLimit ||
            bytes.size() + static_cast<long long>(size) > kPictureLimit)
            return false;
        bytes.append(data, static_cast<qsizetype>(size));
        return true;
    };
    {
        std::lock_guard lock(currentMutex_);
        if (stop_)
            return {};
        current_ = &client;
        currentStart_ = std::chrono::steady_clock::now();
    }
    // The fragment is the page's business, never the server's.
    int result = client.Request("GET", address.substr(0, address.find('#')));
    {
        std::lock_guard lock(currentMutex_);
        current_ = nullptr;
    }
    const bool closedByServer = client.LastFailure() == CHttpClient::Failure::TimedOut &&
                                (client.m_lastNetworkEvents & vellum::net::kEventClose) &&
                                client.m_contentLength < 0 && !stop_;
    const bool whole =
        result == 1 && (client.LastFailure() == CHttpClient::Failure::None || closedByServer) &&
        ResponseStatus(client) == kStatusOk &&
        (client.m_contentLength < 0 || client.m_bytesReceived == client.m_contentLength);
    return whole ? Decode(bytes) : QImage();
}

void PictureFetch::WatchCurrent()
{
    std::lock_guard lock(currentMutex_);
    if (current_ && std::chrono::steady_clock::now() - currentStart_ > kPictureTime)
        current_->m_abortEvent.Signal();
}

/*
 * Finds UPnP media servers and browses their content directories on a dedicated GLib thread, and
 * reports the results to the UI thread. MediaServers lives on the UI thread and forwards each
 * request to the Worker through Invoke, which queues a closure on the worker's own GMainContext.
 * The Worker owns every GUPnP object and keeps the known servers by UDN. It tracks each browse or
 * description fetch in flight as a heap job with its own cancellable and time-out source. Results
 * return through base::PostToUiThread to Found, Lost or the caller's BrowseDone; servers_ mirrors
 * the worker's map for lookups on the UI side.
 */
#include "upnp/MediaServers.h"

#include "base/UiThread.h"
#include "upnp/GHandles.h"
#include "upnp/UpnpLog.h"

#include <libgupnp/gupnp.h>
#include <libxml/parser.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace upnp {

namespace {

constexpr const char* kMediaServerType = "urn:schemas-upnp-org:device:MediaServer:1";
constexpr const char* kContentDirectoryType = "urn:schemas-upnp-org:service:ContentDirectory:1";
// Children asked for per Browse call; servers may send fewer. The first
// call asks for a screenful or so, to be shown while the rest comes.
constexpr guint kFirstPageSize = 100;
constexpr guint kPageSize = 500;
// A description is a few kilobytes; a bigger one is not a media server's.
constexpr gsize kMaxDescriptionBytes = 1024 * 1024;

// The instance set by SetHomeServers; the destructor clears it if it still points at that object.
MediaServers* g_homeServers = nullptr;

// Takes ownership of a g_malloc'd string and frees it on every path; null gives an empty string.
QString TakeString(char* s)
{
    const GCharPtr owned(s);
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

QString ErrorText(const GError* error) { return error ? QString::fromUtf8(error->message) : QString(); }

xmlNode* ChildElement(xmlNode* parent, const char* name)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        // Looks only at direct children and skips non-element nodes; deeper descendants are not
        // searched.
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            return n;
    }
    return nullptr;
}

QString ElementText(xmlNode* element)
{
    if (!element)
        return {};
    // xmlNodeGetContent joins all the text below the element into a new string, which is freed
    // here.
    xmlChar* content = xmlNodeGetContent(element);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content)).trimmed();
    xmlFree(content);
    return text;
}

} // namespace

// The thread that owns every GLib and GUPnP object. Its members are used
// on that thread only, except Invoke, which hands it work.
struct MediaServers::Worker {
    // One entry per UDN: device is the device object, and contentDirectory is the proxy each
    // Browse calls.
    struct Server {
        GObjectPtr<GUPnPDeviceInfo> device;
        GObjectPtr<GUPnPServiceProxy> contentDirectory;
    };
    // A browse in flight. Its raw pointer sits in browses from StartBrowse until Finish deletes
    // it. next is the StartingIndex of the next page, and result gathers entries across all pages.
    // Once context is destroyed, no result is posted.
    struct BrowseJob {
        QString udn, containerId;
        BrowseDone done;
        QPointer<QObject> context;
        GObjectPtr<GUPnPServiceProxy> proxy;
        GObjectPtr<GCancellable> cancellable { g_cancellable_new() };
        // Destroyed with the job, which removes the timer so that it cannot later cancel a freed
        // cancellable.
        GSourcePtr deadline;
        bool timedOut = false;
        guint next = 0;
        BrowseResult result;
    };
    // Owned the same way as a browse: it sits in descriptions until DescriptionArrived deletes it.
    struct DescriptionJob {
        QString url;
        GObjectPtr<SoupMessage> message;
        GObjectPtr<GCancellable> cancellable { g_cancellable_new() };
        GSourcePtr deadline;
    };

    MediaServers* owner;
    // Declared before loop and thread, so the context exists when both of them are built.
    GMainContextPtr context { g_main_context_new() };
    GMainLoopPtr loop { g_main_loop_new(context.get(), FALSE) };
    std::thread thread;

    // Worker thread only from here on.
    GObjectPtr<GUPnPContext> directContext;
    GObjectPtr<GUPnPContextManager> manager;
    std::vector<GObjectPtr<GUPnPControlPoint>> controlPoints;
    std::map<QString, Server> servers;
    std::set<BrowseJob*> browses;
    std::set<DescriptionJob*> descriptions;
    // Copied from MediaServers on each Browse; description fetches use it too.
    int timeoutMs = DefaultBrowseTimeoutMs;

    explicit Worker(MediaServers* o) : owner(o)
    {
        thread = std::thread([this] {
            // With the context as the thread default, GUPnP and libsoup attach their sources to
            // it, so their callbacks run on this thread.
            g_main_context_push_thread_default(context.get());
            g_main_loop_run(loop.get());
            // Runs after the loop quits, still on this thread, so the objects are released on the
            // thread that used them.
            Shutdown();
            g_main_context_pop_thread_default(context.get());
        });
    }

    ~Worker()
    {
        // The quit is queued as a call on the worker's own context; join then waits for the loop
        // and for Shutdown.
        Invoke([this] { g_main_loop_quit(loop.get()); });
        thread.join();
    }

    void Invoke(std::function<void()> call)
    {
        // The closure goes to the heap because the C callback takes a single pointer; the destroy
        // notify deletes it after the call.
        auto* heap = new std::function<void()>(std::move(call));
        g_main_context_invoke_full(
            context.get(), G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // Ends what is under way: the async calls finish, cancelled, on this
    // context before the objects they use go.
    void Shutdown()
    {
        for (BrowseJob* job : browses)
            g_cancellable_cancel(job->cancellable.get());
        for (DescriptionJob* job : descriptions)
            g_cancellable_cancel(job->cancellable.get());
        // Each completion callback removes its job from its set. Blocking iterations let the
        // cancelled calls report back, and the limit of 1000 keeps a call that never completes
        // from blocking shutdown forever.
        for (int i = 0; i < 1000 && (!browses.empty() || !descriptions.empty()); ++i)
            g_main_context_iteration(context.get(), TRUE);
        StopDiscovery();
        servers.clear();
        directContext.reset();
        // A final non-blocking pass dispatches whatever is still queued after the objects are
        // released.
        while (g_main_context_iteration(context.get(), FALSE)) {
        }
    }

    // A one-shot timer on the worker context that cancels the job's call after ms. When timedOut
    // is given, it records that the cancel came from the timer. The Arm is freed with the source,
    // and the returned handle destroys the source, so a finished job's timer never fires.
    GSourcePtr Deadline(int ms, GCancellable* cancellable, bool* timedOut)
    {
        struct Arm {
            GCancellable* cancellable;
            bool* timedOut;
        };
        GSourcePtr source(g_timeout_source_new(guint(ms)));
        g_source_set_callback(
            source.get(),
            [](gpointer data) -> gboolean {
                auto* arm = static_cast<Arm*>(data);
                if (arm->timedOut)
                    *arm->timedOut = true;
                g_cancellable_cancel(arm->cancellable);
                return G_SOURCE_REMOVE;
            },
            new Arm { cancellable, timedOut }, [](gpointer data) { delete static_cast<Arm*>(data); });
        g_source_attach(source.get(), context.get());
        return source;
    }

    // --- servers -----------------------------------------------------------

    void Register(GUPnPDeviceInfo* device)
    {
        const QString udn = QString::fromUtf8(gupnp_device_info_get_udn(device));
        // The name is taken before the UDN check, so the string is freed on every path.
        QString name = TakeString(gupnp_device_info_get_friendly_name(device));
        if (udn.isEmpty())
            return;
        GObjectPtr<GUPnPServiceInfo> service(gupnp_device_info_get_service(device, kContentDirectoryType));
        // A device whose ContentDirectory is not a service proxy cannot be browsed, so it is not
        // listed.
        if (!service || !GUPNP_IS_SERVICE_PROXY(service.get())) {
            qCInfo(lcUpnp) << "media server without a content directory:" << udn;
            return;
        }
        if (name.isEmpty())
            name = udn;
        // A UDN that is announced again replaces its device and proxy in place; Found updates the
        // UI entry the same way.
        Server& s = servers[udn];
        s.device = Ref(device);
        // release() passes the reference from get_service to the proxy handle without taking
        // another.
        s.contentDirectory.reset(GUPNP_SERVICE_PROXY(service.release()));
        qCInfo(lcUpnp).noquote() << "media server" << name << udn;
        const MediaServer shown { udn, name };
        base::PostToUiThread([o = owner, shown] { o->Found(shown); }, owner);
    }

    void Unregister(GUPnPDeviceInfo* device)
    {
        const QString udn = QString::fromUtf8(gupnp_device_info_get_udn(device));
        auto it = servers.find(udn);
        // The loss of a device that has since been replaced under the same UDN by another object
        // is ignored.
        if (it == servers.end() || it->second.device.get() != device)
            return;
        servers.erase(it);
        base::PostToUiThread([o = owner, udn] { o->Lost(udn); }, owner);
    }

    // --- discovery ---------------------------------------------------------

    void StartDiscovery()
    {
        if (manager)
            return;
        // IPv4 only, with port 0; the manager reports each usable network context through
        // context-available.
        manager.reset(gupnp_context_manager_create_full(GSSDP_UDA_VERSION_1_0, G_SOCKET_FAMILY_IPV4, 0));
        // The unary + turns the captureless lambda into a plain function pointer, as G_CALLBACK
        // needs; the Worker is passed as user data.
        g_signal_connect(manager.get(), "context-available", G_CALLBACK(+[](GUPnPContextManager*, GUPnPContext* c, gpointer self) {
                             static_cast<Worker*>(self)->WatchContext(c);
                         }),
                         this);
    }

    void WatchContext(GUPnPContext* c)
    {
        qCInfo(lcUpnp) << "searching for media servers on" << gssdp_client_get_interface(GSSDP_CLIENT(c));
        GObjectPtr<GUPnPControlPoint> cp(gupnp_control_point_new(c, kMediaServerType));
        g_signal_connect(cp.get(), "device-proxy-available", G_CALLBACK(+[](GUPnPControlPoint*, GUPnPDeviceProxy* d, gpointer self) {
                             static_cast<Worker*>(self)->Register(GUPNP_DEVICE_INFO(d));
                         }),
                         this);
        g_signal_connect(cp.get(), "device-proxy-unavailable", G_CALLBACK(+[](GUPnPControlPoint*, GUPnPDeviceProxy* d, gpointer self) {
                             static_cast<Worker*>(self)->Unregister(GUPNP_DEVICE_INFO(d));
                         }),
                         this);
        gupnp_context_manager_manage_control_point(manager.get(), cp.get());
        // Searching starts only once the resource browser is active.
        gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(cp.get()), TRUE);
        controlPoints.push_back(std::move(cp));
    }

    void StopDiscovery()
    {
        for (auto& cp : controlPoints) {
            // Handlers are disconnected before the control points are released, so no later signal
            // reaches Register or Unregister.
            g_signal_handlers_disconnect_by_data(cp.get(), this);
            gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(cp.get()), FALSE);
        }
        controlPoints.clear();
        if (manager)
            g_signal_handlers_disconnect_by_data(manager.get(), this);
        manager.reset();
        // Servers found on the network go; one added by its address stays.
        for (auto it = servers.begin(); it != servers.end();) {
            // Devices on directContext were added by address and are kept; only discovered proxies
            // are removed and reported lost.
            if (GUPNP_IS_DEVICE_PROXY(it->second.device.get()) && gupnp_device_info_get_context(it->second.device.get()) != directContext.get()) {
                const QString udn = it->first;
                base::PostToUiThread([o = owner, udn] { o->Lost(udn); }, owner);
                it = servers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- a server by its description's address -----------------------------

    GUPnPContext* DirectContext(const QString& host)
    {
        // One direct context serves every later AddServerAt, bound to the host of the first
        // address.
        if (directContext)
            return directContext.get();
        // Bound to the address the server is reached on; it only carries
        // the HTTP of descriptions and actions, nothing is announced on it.
        GObjectPtr<GInetAddress> address(g_inet_address_new_from_string(host.toUtf8().constData()));
        if (!address)
            address.reset(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        GError* raw = nullptr;
        directContext.reset(gupnp_context_new_for_address(address.get(), 0, GSSDP_UDA_VERSION_1_0, &raw));
        const GErrorPtr error(raw);
        if (!directContext)
            qCWarning(lcUpnp) << "no UPnP context for" << host << ErrorText(error.get());
        return directContext.get();
    }

    void FetchDescription(const QString& url)
    {
        GUPnPContext* c = DirectContext(QUrl(url).host());
        if (!c)
            return;
        auto* job = new DescriptionJob;
        job->url = url;
        job->message.reset(soup_message_new("GET", url.toUtf8().constData()));
        // soup_message_new gives null for an address it cannot parse.
        if (!job->message) {
            qCWarning(lcUpnp) << "not a description address:" << url;
            delete job;
            return;
        }
        // No timedOut flag is passed: a fetch that times out is only logged, like any other
        // failure.
        job->deadline = Deadline(timeoutMs, job->cancellable.get(), nullptr);
        descriptions.insert(job);
        // The C callback's user data is the job, so the Worker pointer travels on the cancellable
        // instead.
        g_object_set_data(G_OBJECT(job->cancellable.get()), "kivora-worker", this);
        SoupSession* session = gupnp_context_get_session(c);
        soup_session_send_and_read_async(
            session, job->message.get(), G_PRIORITY_DEFAULT, job->cancellable.get(),
            [](GObject* source, GAsyncResult* res, gpointer data) {
                auto* j = static_cast<DescriptionJob*>(data);
                GError* raw = nullptr;
                const GBytesPtr bytes(soup_session_send_and_read_finish(SOUP_SESSION(source), res, &raw));
                const GErrorPtr error(raw);
                auto* w = static_cast<Worker*>(g_object_get_data(G_OBJECT(j->cancellable.get()), "kivora-worker"));
                w->DescriptionArrived(j, bytes.get(), error.get());
            },
            job);
    }

    void DescriptionArrived(DescriptionJob* job, GBytes* bytes, const GError* error)
    {
        // Takes the job back on every outcome, so each return frees it together with its message
        // and timer.
        std::unique_ptr<DescriptionJob> owned(job);
        descriptions.erase(job);
        const guint status = soup_message_get_status(job->message.get());
        gsize size = 0;
        const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
        // Only a 2xx answer of at most 1 MiB is accepted; a cancelled or failed fetch has no
        // bytes.
        if (!data || status < 200 || status >= 300 || size > kMaxDescriptionBytes) {
            qCWarning(lcUpnp) << "no device description from" << job->url << status << ErrorText(error);
            return;
        }
        xmlDoc* doc = xmlReadMemory(data, int(size), job->url.toUtf8().constData(), nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) {
            qCWarning(lcUpnp) << "device description not read:" << job->url;
            return;
        }
        GObjectPtr<GUPnPXMLDoc> xml(gupnp_xml_doc_new(doc)); // owns doc from here
        xmlNode* device = ChildElement(xmlDocGetRootElement(doc), "device");
        const QString udn = ElementText(ChildElement(device, "UDN"));
        if (!device || udn.isEmpty()) {
            qCWarning(lcUpnp) << "a description without a device:" << job->url;
            return;
        }
        GUri* base = g_uri_parse(job->url.toUtf8().constData(), G_URI_FLAGS_NONE, nullptr);
        // Builds a device proxy by hand from the parsed description. Its context is directContext,
        // which is how StopDiscovery tells it apart and keeps it.
        GObjectPtr<GUPnPDeviceInfo> proxy(GUPNP_DEVICE_INFO(g_object_new(
            GUPNP_TYPE_DEVICE_PROXY, "resource-factory", gupnp_resource_factory_get_default(), "context", directContext.get(),
            "location", job->url.toUtf8().constData(), "udn", udn.toUtf8().constData(), "url-base", base, "document",
            xml.get(), "element", device, nullptr)));
        if (base)
            g_uri_unref(base);
        // Registered like a discovered server; Register takes its own reference, and this one goes
        // at the end of the scope.
        Register(proxy.get());
    }

    // --- browsing ----------------------------------------------------------

    void StartBrowse(std::unique_ptr<BrowseJob> job)
    {
        auto it = servers.find(job->udn);
        // An unknown UDN finishes at once with an error, delivered like any other result.
        if (it == servers.end()) {
            job->result.Error = QStringLiteral("server not known");
            Finish(job.release());
            return;
        }
        // The job holds its own reference, so a server lost during a browse keeps its proxy until
        // the browse ends.
        job->proxy = Ref(it->second.contentDirectory.get());
        job->deadline = Deadline(timeoutMs, job->cancellable.get(), &job->timedOut);
        BrowseJob* raw = job.release();
        browses.insert(raw);
        RequestPage(raw);
    }

    void RequestPage(BrowseJob* job)
    {
        const QByteArray id = job->containerId.toUtf8();
        // BrowseDirectChildren with Filter * asks for every property of the container's direct
        // children, starting at next; the first page asks for fewer.
        GUPnPServiceProxyAction* action = gupnp_service_proxy_action_new(
            "Browse", "ObjectID", G_TYPE_STRING, id.constData(), "BrowseFlag", G_TYPE_STRING, "BrowseDirectChildren",
            "Filter", G_TYPE_STRING, "*", "StartingIndex", G_TYPE_UINT, job->next, "RequestedCount", G_TYPE_UINT,
            job->next == 0 ? kFirstPageSize : kPageSize, "SortCriteria", G_TYPE_STRING, "", nullptr);
        // Set again for each page; PageArrived reads the worker back from it.
        g_object_set_data(G_OBJECT(job->cancellable.get()), "kivora-worker", this);
        gupnp_service_proxy_call_action_async(
            job->proxy.get(), action, job->cancellable.get(),
            [](GObject* source, GAsyncResult* res, gpointer data) {
                auto* j = static_cast<BrowseJob*>(data);
                auto* w = static_cast<Worker*>(g_object_get_data(G_OBJECT(j->cancellable.get()), "kivora-worker"));
                w->PageArrived(j, GUPNP_SERVICE_PROXY(source), res);
            },
            job);
        gupnp_service_proxy_action_unref(action);
    }

    void PageArrived(BrowseJob* job, GUPnPServiceProxy* proxy, GAsyncResult* res)
    {
        GError* raw = nullptr;
        // A call cancelled by the deadline or by Shutdown ends here with an error.
        GUPnPServiceProxyAction* action = gupnp_service_proxy_call_action_finish(proxy, res, &raw);
        GErrorPtr error(raw);
        char* didl = nullptr;
        guint returned = 0, total = 0;
        if (action) {
            raw = nullptr;
            // An error while reading the arguments replaces the call's error; a missing Result
            // leaves didl null, which counts as failure.
            gupnp_service_proxy_action_get_result(action, &raw, "Result", G_TYPE_STRING, &didl, "NumberReturned",
                                                  G_TYPE_UINT, &returned, "TotalMatches", G_TYPE_UINT, &total, nullptr);
            error.reset(raw);
            // The finished action still belongs to the proxy's call.
        }
        const GCharPtr ownedDidl(didl);
        if (error || !didl) {
            // timedOut tells the deadline's cancel apart from a server error.
            job->result.TimedOut = job->timedOut;
            job->result.Error = job->timedOut ? QStringLiteral("timed out") : ErrorText(error.get());
            Finish(job);
            return;
        }
        bool complete = false;
        std::vector<ServerEntry> page = ParseDidlLite(QByteArray(didl), &complete);
        for (ServerEntry& e : page)
            job->result.Entries.push_back(std::move(e));
        const guint asked = job->next == 0 ? kFirstPageSize : kPageSize;
        const bool first = job->next == 0;
        job->next += returned;
        // A server that reports no total (0) has sent all when a page comes short.
        const bool more = returned > 0 && (total > 0 ? job->next < total : returned >= asked);
        if (more) {
            // Only after the first page, and only while the caller's context exists, a copy of the
            // entries so far is posted as an incomplete result; the final result carries all of
            // them.
            if (first && job->context) {
                BrowseResult partial;
                partial.Ok = true;
                partial.Complete = false;
                partial.Entries = job->result.Entries;
                base::PostToUiThread([done = job->done, partial = std::move(partial)]() mutable { done(std::move(partial)); },
                                     job->context.data());
            }
            // The deadline is not rearmed, so it covers the whole browse across all its pages.
            RequestPage(job);
            return;
        }
        job->result.Ok = true;
        Finish(job);
    }

    void Finish(BrowseJob* job)
    {
        // Owns and deletes the job on every path, including an unknown-server finish that never
        // entered browses; erasing a missing key does nothing.
        std::unique_ptr<BrowseJob> owned(job);
        browses.erase(job);
        if (!job->result.Ok)
            qCWarning(lcUpnp).noquote() << "browse of" << job->containerId << "on" << job->udn << "failed:" << job->result.Error;
        // A destroyed context means no one is waiting, so the result is dropped.
        if (!job->context)
            return;
        base::PostToUiThread([done = std::move(job->done), result = std::move(job->result)]() mutable { done(std::move(result)); },
                             job->context.data());
    }
};

// The Worker and its thread start with the object; nothing is discovered until SetDiscovery(true).
MediaServers::MediaServers() : worker_(std::make_unique<Worker>(this)) {}

MediaServers::~MediaServers()
{
    // Joins the worker thread before the rest of this object is destroyed.
    worker_.reset();
    if (g_homeServers == this)
        g_homeServers = nullptr;
}

void MediaServers::SetDiscovery(bool on)
{
    // A repeat of the current value does nothing, so starts and stops stay paired.
    if (on == discovery_)
        return;
    discovery_ = on;
    Worker* w = worker_.get();
    if (on)
        w->Invoke([w] { w->StartDiscovery(); });
    else
        w->Invoke([w] { w->StopDiscovery(); });
}

void MediaServers::AddServerAt(const QString& descriptionUrl)
{
    Worker* w = worker_.get();
    w->Invoke([w, descriptionUrl] { w->FetchDescription(descriptionUrl); });
}

std::optional<MediaServer> MediaServers::Find(const QString& udn) const
{
    for (const MediaServer& s : servers_) {
        if (s.Udn == udn)
            return s;
    }
    return std::nullopt;
}

void MediaServers::Browse(const QString& udn, const QString& containerId, BrowseDone done, QObject* context)
{
    auto job = std::make_unique<Worker::BrowseJob>();
    job->udn = udn;
    job->containerId = containerId;
    job->done = std::move(done);
    job->context = context;
    Worker* w = worker_.get();
    // Read on the UI thread and carried with the call, so the worker's timeoutMs changes only on
    // its own thread.
    const int timeout = browseTimeoutMs_;
    // std::function needs a copyable callable: the job travels as a raw pointer.
    Worker::BrowseJob* raw = job.release();
    w->Invoke([w, raw, timeout] {
        w->timeoutMs = timeout;
        w->StartBrowse(std::unique_ptr<Worker::BrowseJob>(raw));
    });
}

// Runs on the UI thread. A UDN already listed is updated in place, keeping the list's order, and a
// new one is appended; both cases emit ServersChanged.
void MediaServers::Found(const MediaServer& server)
{
    for (MediaServer& s : servers_) {
        if (s.Udn == server.Udn) {
            s = server;
            Q_EMIT ServersChanged();
            return;
        }
    }
    servers_.push_back(server);
    Q_EMIT ServersChanged();
}

void MediaServers::Lost(const QString& udn)
{
    const auto before = servers_.size();
    // Nothing is emitted for a UDN that was not listed.
    std::erase_if(servers_, [&](const MediaServer& s) { return s.Udn == udn; });
    if (servers_.size() != before)
        Q_EMIT ServersChanged();
}

MediaServers* HomeServers() { return g_homeServers; }

void SetHomeServers(MediaServers* servers) { g_homeServers = servers; }

// Blocks the caller in a nested event loop until the final result arrives; receiver is the
// callback's context and is destroyed when this returns.
BrowseResult BrowseAndWait(MediaServers& servers, const QString& udn, const QString& containerId)
{
    QObject receiver;
    QEventLoop loop;
    std::optional<BrowseResult> outcome;
    servers.Browse(
        udn, containerId,
        [&](BrowseResult r) {
            // Incomplete first-page results are skipped; only a complete or failed result ends the
            // wait.
            if (r.Ok && !r.Complete)
                return;
            outcome = std::move(r);
            loop.quit();
        },
        &receiver);
    // The worker answers within its time-out; this only guards against a
    // worker that cannot answer at all.
    QTimer::singleShot(servers.BrowseTimeout() + 5000, &loop, &QEventLoop::quit);
    // The loop is entered only if no result has arrived yet.
    if (!outcome)
        loop.exec();
    // With no answer within the browse time-out plus 5 s, the caller gets a result marked
    // TimedOut.
    if (!outcome) {
        BrowseResult lost;
        lost.TimedOut = true;
        lost.Error = QStringLiteral("no answer");
        return lost;
    }
    return std::move(*outcome);
}

} // namespace upnp

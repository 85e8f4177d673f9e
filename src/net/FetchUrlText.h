#pragma once
#include <QString>

namespace net {

struct HttpResponse;

// Downloads url (redirects followed, no cookies) and decodes the body with
// text::DecodeBody, except that a charset the server declares as UTF-8 is
// honoured. Every failure gives the text of whatever arrived before it
// (normally nothing); an error status gives empty.
QString FetchUrlText(const QString& url);

// The text of an answer by the rule of FetchUrlText: empty for an error
// status, the body without any zero bytes in it, UTF-8 when the declared
// charset says so, DecodeBody otherwise.
QString ResponseText(const HttpResponse& response);

} // namespace net

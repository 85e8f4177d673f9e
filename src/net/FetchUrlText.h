#pragma once
#include <QString>

namespace net {

struct HttpResponse;

// Downloads url (redirects followed, no cookies) and decodes the body with
// text::DecodeBody, by the charset the server declares when it names one.
// Every failure gives the text of whatever arrived before it
// (normally nothing); an error status gives empty.
QString FetchUrlText(const QString& url);

// The text of an answer by the rule of FetchUrlText: empty for an error
// status, the body without any zero bytes in it (zero characters, in
// UTF-16), decoded by DecodeBody with the answer's charset.
QString ResponseText(const HttpResponse& response);

} // namespace net

#pragma once
#include <QString>

namespace net {

// Downloads url (redirects followed, no cookies) and decodes the body with
// text::DecodeBody, except that a charset the server declares as UTF-8 is
// honoured. Every failure gives the text of whatever arrived before it
// (normally nothing); an error status gives empty.
QString FetchUrlText(const QString& url);

} // namespace net

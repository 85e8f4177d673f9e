// The file of places to pick up from, on arbitrary bytes: whatever is read
// stays within its bounds and is written back to bytes that read the same.
#include "settings/ResumePlaces.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const resume::ResumePlaces places = resume::ResumePlaces::Parse(bytes);
    Check(places.Films().size() <= std::size_t(resume::ResumePlaces::MaxFilms));
    for (const resume::FilmPlace& film : places.Films())
        Check(film.Ms >= 0 && film.Ms <= resume::ResumePlaces::MaxMs && film.File.startsWith(QLatin1Char('/')));
    if (const auto& music = places.Music())
        Check(music->Ms >= 0 && music->Ms <= resume::ResumePlaces::MaxMs);
    Check(resume::ResumePlaces::Parse(places.Serialize()) == places);
    return 0;
}

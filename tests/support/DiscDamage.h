// Damage inside a disc folder's title, as a scratch leaves it in a rip: a run
// of sectors of the title's VOB overwritten with zeros or random bytes. Where
// a chapter lies comes from the title set's own tables.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

struct SectorRun {
    int64_t first = 0;
    int64_t last = -1; // inclusive; below first when unknown
};

// The sectors of a chapter of title set 1's first chain, counted in its VOBs
// (VTS_01_1.VOB as long as that holds them all).
inline SectorRun chapterSectors(const std::string &disc, int chapter)
{
    SectorRun run;
    dvd_reader_t *reader = DVDOpen(disc.c_str());
    ifo_handle_t *set = reader ? ifoOpen(reader, 1) : nullptr;
    const pgc_t *chain = set && set->vts_pgcit && set->vts_pgcit->nr_of_pgci_srp
                             ? set->vts_pgcit->pgci_srp[0].pgc
                             : nullptr;
    if (chain && chapter >= 1 && chapter <= chain->nr_of_programs) {
        const int firstCell = chain->program_map[chapter - 1];
        const int lastCell =
            chapter < chain->nr_of_programs ? chain->program_map[chapter] - 1 : chain->nr_of_cells;
        run.first = chain->cell_playback[firstCell - 1].first_sector;
        run.last = chain->cell_playback[lastCell - 1].last_sector;
    }
    if (set)
        ifoClose(set);
    if (reader)
        DVDClose(reader);
    return run;
}

// `count` sectors a third of the way into the chapter.
inline SectorRun runInsideChapter(const std::string &disc, int chapter, int count)
{
    const SectorRun whole = chapterSectors(disc, chapter);
    SectorRun run;
    run.first = whole.first + (whole.last - whole.first) / 3;
    run.last = run.first + count - 1;
    if (whole.last < whole.first || run.last >= whole.last)
        run.last = run.first - 1;
    return run;
}

inline void overwriteSectors(const std::string &file, const SectorRun &run, bool randomBytes)
{
    std::mt19937 bytes(20261215);
    std::string sector(2048, '\0');
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(run.first * 2048);
    for (int64_t s = run.first; s <= run.last; ++s) {
        if (randomBytes)
            for (char &c : sector)
                c = static_cast<char>(bytes() & 0xff);
        out.write(sector.data(), static_cast<std::streamsize>(sector.size()));
    }
}

#include "DiscTables.h"

#include <cstdio>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <sys/stat.h>

#include "DiscIdentity.h"

namespace {

// The disc opened with libdvdread for one look, closed with the object.
class Disc {
public:
    explicit Disc(const std::string &path) : m_disc(DVDOpen(path.c_str())) {}
    ~Disc()
    {
        if (m_disc)
            DVDClose(m_disc);
    }
    Disc(const Disc &) = delete;
    Disc &operator=(const Disc &) = delete;
    dvd_reader_t *get() const
    {
        return m_disc;
    }

private:
    dvd_reader_t *m_disc;
};

bool isFolder(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A file of the disc by its name: inside the folder that holds the disc's
// files, or the bare name on an image or a drive.
std::string fileOf(const std::string &discPath, const char *name)
{
    if (!isFolder(discPath))
        return name;
    std::string folder = DiscIdentity::vobFileFor(discPath).path;
    folder.erase(folder.rfind('/') + 1);
    return folder + name;
}

bool exists(dvd_reader_t *disc, int titleSet, dvd_read_domain_t domain)
{
    dvd_stat_t status;
    return DVDFileStat(disc, titleSet, domain, &status) == 0;
}

// As libdvdnav opens the disc. libdvdread 6.1 frees the title table when it
// cannot read the table's first bytes, yet leaves the handle pointing at it,
// and ifoClose frees it again: the pointer is cleared here first. Other
// failures clear it themselves.
bool managerOpens(dvd_reader_t *disc)
{
    ifo_handle_t *vmg = ifoOpenVMGI(disc);
    if (!vmg)
        return false;
    bool opens = ifoRead_FP_PGC(vmg) != 0;
    if (opens && !ifoRead_TT_SRPT(vmg)) {
        vmg->tt_srpt = nullptr;
        opens = false;
    }
    opens = opens && ifoRead_PGCI_UT(vmg);
    ifoClose(vmg);
    return opens;
}

// As libdvdnav opens a title set: libdvdread's own ifoOpen would go on to the
// BUP when the IFO's tables fail; the navigator does not.
bool titleSetOpens(dvd_reader_t *disc, int vts)
{
    ifo_handle_t *set = ifoOpenVTSI(disc, vts);
    if (!set)
        return false;
    const bool opens = ifoRead_VTS_PTT_SRPT(set) && ifoRead_PGCIT(set) && ifoRead_PGCI_UT(set) &&
                       ifoRead_VOBU_ADMAP(set) && ifoRead_TITLE_VOBU_ADMAP(set);
    ifoClose(set);
    return opens;
}

// Title sets the disc says it has; 0 when its own table does not read.
int titleSetCount(dvd_reader_t *disc)
{
    ifo_handle_t *vmg = ifoOpenVMGI(disc);
    if (!vmg)
        return 0;
    const int sets = vmg->vmgi_mat ? vmg->vmgi_mat->vmg_nr_of_title_sets : 0;
    ifoClose(vmg);
    return sets;
}

} // namespace

namespace DiscTables {

Finding manager(const std::string &discPath)
{
    Finding found;
    const Disc disc(discPath);
    if (!disc.get() || managerOpens(disc.get()))
        return found;
    if (!exists(disc.get(), 0, DVD_READ_INFO_FILE) &&
        !exists(disc.get(), 0, DVD_READ_INFO_BACKUP_FILE))
        return found;
    found.problem = Problem::Unreadable;
    found.file = fileOf(discPath, "VIDEO_TS.IFO");
    return found;
}

Finding titleSets(const std::string &discPath)
{
    Finding found;
    struct stat status;
    if (stat(discPath.c_str(), &status) != 0 || S_ISBLK(status.st_mode))
        return found;
    const Disc disc(discPath);
    if (!disc.get())
        return found;
    const int sets = titleSetCount(disc.get());
    for (int vts = 1; vts <= sets; ++vts) {
        if (titleSetOpens(disc.get(), vts))
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", vts);
        found.file = fileOf(discPath, name);
        const bool there = exists(disc.get(), vts, DVD_READ_INFO_FILE) ||
                           exists(disc.get(), vts, DVD_READ_INFO_BACKUP_FILE);
        found.problem = there ? Problem::Unreadable : Problem::Missing;
        return found;
    }
    return found;
}

Finding missingTitleVob(const std::string &discPath)
{
    Finding found;
    if (!isFolder(discPath))
        return found;
    const Disc disc(discPath);
    if (!disc.get())
        return found;
    const int sets = titleSetCount(disc.get());
    for (int vts = 1; vts <= sets; ++vts) {
        if (exists(disc.get(), vts, DVD_READ_TITLE_VOBS))
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", vts);
        found.problem = Problem::Missing;
        found.file = fileOf(discPath, name);
        return found;
    }
    return found;
}

} // namespace DiscTables

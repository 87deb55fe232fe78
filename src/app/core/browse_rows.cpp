/*
 * Serves laid-out rows to a list view. setPage does the building inside one model reset: the
 * items, the song lists per section, and the place of each section's first song row. After that,
 * data() looks up an item by row and reads its section in the shared page through the row's
 * indexes. Changes in a section's song list are shifted to the matching model rows and sent on.
 * Row 0 is the header and has no section behind it.
 */
#include "app/core/browse_rows.h"

#include "app/core/library.h"
#include "app/core/library_pages.h"
#include "app/core/playlists.h"

namespace vozo::app {

BrowseRowModel::BrowseRowModel(QObject* parent) : QAbstractListModel(parent) {}

void BrowseRowModel::setPage(std::shared_ptr<const music::Browse> page, const std::string& pageId, const Library* lib) {
  // Views are told before anything is replaced, as their indexes and the song lists they were
  // given belong to the old page.
  beginResetModel();
  page_ = std::move(page);
  pageId_ = pageId;
  // The answer is kept, not the library, so a later change in what the library can do shows only
  // after another setPage.
  canAlbum_ = lib && lib->can("album");
  items_ = browseItems(page_, pageId_);
  // Destroying the old song lists also ends their connections below, whose captured row offsets
  // belong to the old layout.
  whole_.clear();
  grid_.clear();
  firstTrackRow_.clear();
  const size_t sections = page_ ? page_->Sections.size() : 0;
  whole_.resize(sections);
  grid_.resize(sections);
  // These vectors are indexed by section number; -1 means that the section has no song row of its
  // own.
  firstTrackRow_.assign(sections, -1);
  for (size_t k = 0; k < sections; ++k) {
    const auto& tracks = page_->Sections[k].Tracks;
    // A section without songs keeps null in its slots, and sectionTracks hands that null out.
    if (tracks.empty()) continue;
    // The section's own list, shared with the page: no copy of its songs.
    whole_[k] = std::make_unique<kit::TrackListModel>();
    whole_[k]->setTracks(kit::trackList(page_, &tracks));
    if (home()) {
      grid_[k] = std::make_unique<kit::TrackListModel>();
      const size_t n = std::min<size_t>(tracks.size(), 6);
      // The grid's list is a copy of its own: 20 songs give 6, and 4 give 4.
      grid_[k]->setTracks(std::make_shared<const std::vector<music::Track>>(tracks.begin(), tracks.begin() + static_cast<long>(n)));
    }
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const browseListItem& it = items_[i];
    // Later song rows do not overwrite the first. On a browse page that opens with a titled
    // section, the header is row 0, the title row 1 and the first song row 2.
    if (!it.header && it.row.kind == rowKind::Track && firstTrackRow_[static_cast<size_t>(it.row.section)] < 0) {
      firstTrackRow_[static_cast<size_t>(it.row.section)] = static_cast<int>(i);
    }
  }
  // A song row shows the playing mark and like of its song as its list does.
  for (size_t k = 0; k < sections; ++k) {
    // The home feed has no single-song rows, so nothing is connected there.
    if (!whole_[k] || firstTrackRow_[k] < 0) continue;
    const int first = firstTrackRow_[k];
    connect(whole_[k].get(), &QAbstractItemModel::dataChanged, this,
            [this, first](const QModelIndex& tl, const QModelIndex& br) {
              // The layout puts a section's songs in consecutive rows in list order, so adding the
              // offset is enough: with first at 2, a change in songs 3 to 4 becomes rows 5 to 6.
              // Whatever role changed, TrackRole is reported, because it bundles all of the song's
              // roles.
              Q_EMIT dataChanged(index(first + tl.row()), index(first + br.row()), {TrackRole});
            });
  }
  endResetModel();
  // Sent after the reset, so whoever reads count or home in response finds the new page.
  Q_EMIT pageChanged();
}

// The model keeps ownership, and the pointer dies with the next setPage. Null comes back for a
// section out of range, one without songs, or the grid of a browse page.
kit::TrackListModel* BrowseRowModel::sectionTracks(int section, bool grid) const {
  if (section < 0 || static_cast<size_t>(section) >= whole_.size()) return nullptr;
  return (grid ? grid_ : whole_)[static_cast<size_t>(section)].get();
}

int BrowseRowModel::rowCount(const QModelIndex& parent) const {
  // A flat list: items have no children.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QHash<int, QByteArray> BrowseRowModel::roleNames() const {
  return {{HeaderRole, "header"},   {KindRole, "kind"},   {SectionRole, "section"},         {FromRole, "from"},
          {ToRole, "to"},           {FeatureNextRole, "featureNext"}, {TitleRole, "title"}, {MoreRole, "more"},
          {EmptyRole, "emptyText"}, {TracksRole, "tracks"}, {TrackRole, "track"},         {CardsRole, "cards"},
          {LeftRole, "leftSection"}, {RightRole, "rightSection"}, {ItemsRole, "items"}};
}

// Needs a page and a valid section number; data() calls it just for paired and deck rows, whose
// from and to are section numbers.
QVariantMap BrowseRowModel::column(int section) const {
  const music::Section& s = page_->Sections[static_cast<size_t>(section)];
  return {{"section", section},
          {"title", QString::fromStdString(s.Title)},
          {"more", QString::fromStdString(s.MorePage)},
          {"emptyText", QString::fromStdString(s.Empty)},
          {"linkCount", static_cast<int>(s.Links.size())},
          {"tracks", QVariant::fromValue(sectionTracks(section, false))}};
}

QVariantList BrowseRowModel::cards(const browseRow& row) const {
  const music::Section& s = page_->Sections[static_cast<size_t>(row.section)];
  QVariantList out;
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  // In these two kinds from and to name sections, not items, so they must not reach the loop
  // below, which would take them for item indexes.
  if (row.kind == rowKind::LinkDeck || row.kind == rowKind::PairedTracks) {
    // Both sections' links, for whatever draws the two as one.
    if (row.kind == rowKind::PairedTracks) return out;
    // Both ends are included here, unlike the half-open ranges of the card rows.
    for (int k : {row.from, row.to}) {
      for (const music::Link& l : page_->Sections[static_cast<size_t>(k)].Links) {
        out.push_back(QVariantMap{{"title", q(l.Title)}, {"image", q(l.ImageURL)}, {"subtitle", q(l.Subtitle)}, {"page", q(l.Page)}});
      }
    }
    return out;
  }
  // Titles, dividers and single songs have from equal to to, so the loop does not run and the list
  // is empty. A song grid has a real range but falls to the default case and adds nothing.
  for (int i = row.from; i < row.to; ++i) {
    const auto at = static_cast<size_t>(i);
    switch (row.kind) {
      case rowKind::Albums: {
        const music::Album& a = s.Albums.at(at);
        // The card offers actions only if the library handles albums and this album has an id to
        // ask for.
        out.push_back(QVariantMap{{"id", q(a.ID)}, {"name", q(a.Name)}, {"image", q(a.ImageURL)},
                                  {"subtitle", q(albumSubtitle(a, false))}, {"actions", canAlbum_ && !a.ID.empty()}});
        break;
      }
      case rowKind::Artists: {
        const music::Artist& a = s.Artists.at(at);
        out.push_back(QVariantMap{{"id", q(a.ID)}, {"name", q(a.Name)}, {"image", q(a.ImageURL)}});
        break;
      }
      case rowKind::Playlists:
      case rowKind::PlaylistExpand:
        out.push_back(playlistRecord(s.Playlists.at(at)));
        break;
      case rowKind::Shows: {
        const music::Show& sh = s.Shows.at(at);
        out.push_back(QVariantMap{{"id", q(sh.ID)}, {"title", q(sh.Name)}, {"image", q(sh.ImageURL)}, {"subtitle", q(sh.Publisher)}});
        break;
      }
      case rowKind::Stations:
      case rowKind::StationModes:
      case rowKind::RadioHero: {
        const music::Station& st = s.Stations.at(at);
        out.push_back(QVariantMap{{"id", q(st.ID)}, {"title", q(st.Name)}, {"image", q(st.ImageURL)}, {"subtitle", q(st.Description)}});
        break;
      }
      case rowKind::Links:
      case rowKind::LinkAccordion: {
        const music::Link& l = s.Links.at(at);
        out.push_back(QVariantMap{{"title", q(l.Title)}, {"image", q(l.ImageURL)}, {"subtitle", q(l.Subtitle)}, {"page", q(l.Page)}});
        break;
      }
      default:
        break;
    }
  }
  return out;
}

QVariant BrowseRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const browseListItem& it = items_[static_cast<size_t>(index.row())];
  const browseRow& r = it.row;
  if (role == HeaderRole) return it.header;
  // Must come before the page is touched: without a page the header is the only item, and page_ is
  // null. Its kind of -1 cannot clash with a rowKind, as those start at 0.
  if (it.header) return role == KindRole ? QVariant(-1) : QVariant();
  const music::Section& s = page_->Sections[static_cast<size_t>(r.section)];
  switch (role) {
    case KindRole: return static_cast<int>(r.kind);
    case SectionRole: return r.section;
    case FromRole: return r.from;
    case ToRole: return r.to;
    case FeatureNextRole: return it.featureNext;
    case TitleRole: return QString::fromStdString(s.Title);
    case MoreRole: return QString::fromStdString(s.MorePage);
    case EmptyRole: return QString::fromStdString(s.Empty);
    case TracksRole: {
      // Only the grid row gets the shortened list; other kinds get the section's whole list.
      const bool grid = r.kind == rowKind::TrackGrid;
      return QVariant::fromValue(sectionTracks(r.section, grid));
    }
    case TrackRole: {
      if (r.kind != rowKind::Track) return {};
      kit::TrackListModel* m = sectionTracks(r.section, false);
      if (!m) return {};
      // On a song row, from is the song's place in its section, which is also its row in the
      // section's list.
      const QModelIndex at = m->index(r.from);
      QVariantMap out;
      const auto names = m->roleNames();
      for (auto n = names.begin(); n != names.end(); ++n) out[QString::fromUtf8(n.value())] = m->data(at, n.key());
      // Set after the roles are copied, so the place within the section wins over a role of the
      // same name.
      out["index"] = r.from;
      return out;
    }
    case CardsRole: return cards(r);
    case LeftRole:
      // Rows of other kinds have no second section, so they answer with an empty value.
      return r.kind == rowKind::PairedTracks || r.kind == rowKind::LinkDeck ? column(r.from) : QVariant();
    case RightRole:
      return r.kind == rowKind::PairedTracks || r.kind == rowKind::LinkDeck ? column(r.to) : QVariant();
    // A count for rows that hold a range: albums 10 to 12 give 2. A single song gives 0 and a pair
    // 1, so the number says nothing there.
    case ItemsRole: return r.to - r.from;
    default: return {};
  }
}

}  // namespace vozo::app

#include "moc_browse_rows.cpp"

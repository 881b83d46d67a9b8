#!/usr/bin/env bash
# home_tree.sh DIR [SEED]: makes a home-like tree of about 10,000 directories in DIR, the same tree
# for the same seed: projects with sources, tests and documents, a package folder, a module cache,
# a checkout of a compiler, documents and pictures by year, dotfiles, a cache, and an archive of
# everyday names that fills it up. The places the jump table expects are fixed; the filler is
# drawn from the seed, from words that none of those places is named by.
set -euo pipefail
dir=$1
RANDOM=${2:-20261217}
mkdir -p "$dir"
cd "$dir"

mkdir -p projects/acme-api/{src/{handlers,models,routes,utils},tests/unit,docs} \
  projects/acme-api/.git/{refs/heads,hooks} \
  projects/acme-web/{src/{components,pages,hooks},tests/{unit,e2e},docs} \
  projects/acme-mobile/android/app/src/main/java/com/acme/mobile \
  projects/acme-mobile/ios/{AcmeMobile.xcodeproj,AcmeMobile/Assets} \
  projects/airflow/{dags,plugins,tests} \
  projects/birch/{src/{handlers,store},docs,.git/refs/heads} \
  src/llvm/lib/Target/{X86,ARM,AArch64} src/llvm/test/CodeGen/{X86,ARM} src/llvm/{tools,docs} \
  Documents/taxes/{2021,2022,2023} Documents/{letters,contracts} \
  Pictures/2022 Pictures/2023/{summer,winter} \
  .config/{nvim/lua,git,fish/functions,htop} .local/share/{fonts,applications}
# Git's object folders: 256 in each checkout.
for project in acme-api birch; do
  mkdir -p "projects/$project/.git/objects/"{0..9,a..f}{0..9,a..f}
done

words=(alpha apple archive assets atlas audio backup beta billing blog board books budget build
  calendar camera cards chapter chart client cloud color course data design desktop devices diary
  draft drivers editor email engine events export family finance forms game garden graphics guide
  health history holiday house images import inbox invoices journal kernel kitchen labs lists logs
  maps market media meetings memo models music network notes office orders paper personal photos
  plans player portal print private public queue radio recipes records reports research resume
  review samples scans school scripts server settings share shop slides sound sports storage studio
  styles summer tasks team templates temp theme tools travel tutorials upload video vendor wallet
  web wiki winter work misc stuff)
n=${#words[@]}

# A package folder of 250 packages, each with lib and dist, and one that the table looks for.
paths=(projects/acme-web/node_modules/lodash/{lib,dist})
for ((i = 0; i < 250; ++i)); do
  p=projects/acme-web/node_modules/${words[RANDOM % n]}-${words[RANDOM % n]}-$i
  paths+=("$p/lib" "$p/dist")
done
# A module cache: 60 modules of 4 folders.
for ((i = 0; i < 60; ++i)); do
  m=go/pkg/mod/example.org/${words[RANDOM % n]}$i/${words[RANDOM % n]}@v1.$i.0
  paths+=("$m/internal/${words[RANDOM % n]}" "$m/cmd/${words[RANDOM % n]}")
done
# A cache of 500 folders.
for ((i = 0; i < 500; ++i)); do paths+=(".cache/${words[RANDOM % n]}$i/${words[RANDOM % n]}"); done
# The archive: years, then everyday names two levels deep, up to about 10,000 directories.
for year in 2016 2017 2018 2019 2020 2021 2022 2023 2024 2025; do
  for ((i = 0; i < 17; ++i)); do
    top=archive/$year/${words[RANDOM % n]}-$i
    for ((j = 0; j < 12; ++j)); do paths+=("$top/${words[RANDOM % n]}-$j/${words[RANDOM % n]}" "$top/${words[RANDOM % n]}-$j/${words[RANDOM % n]}-b"); done
  done
done
printf '%s\0' "${paths[@]}" | xargs -0 mkdir -p

#!/usr/bin/env bash
# Re-runs every content generator in a scratch copy of the tree and fails when
# what they write differs from what is committed: generated content is changed
# through its generator, never by hand.
#   scripts/check_generated.sh        the working tree as it stands
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tree as it stands (tracked and new files; build folders left out).
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$root" && xargs -0 cp --parents -t "$scratch" 2>/dev/null || true)  # a deleted file stays out
else
  (cd "$root" && tar --exclude='./build*' -cf - .) | (cd "$scratch" && tar -xf -)
fi

# In the order they feed one another: models first (the vehicle templates and the
# garage read them), the level scene before the environments it dresses, the
# houses' colliders last (they rewrite part of a dressed environment).
generators=(
  tools/models/make_models.py
  tools/garage/make_sprites.py
  tools/sprites/sound_icons.py
  tools/make_icon.py
  tools/vehicles/make_vehicle_templates.py
  tools/levels/traffic_cars.py
  tools/garage/make_garage_content.py
  tools/sprites/sound_templates.py
  tools/police_effects/intro_template.py
  scripts/menu_scenes.py
  tools/levels/make_levels.py
  tools/levels/dress_environments.py
  tools/levels/house_colliders.py
)
# A generator added later and not listed here is a mistake this check should catch.
for f in $(cd "$root" && ls tools/*.py tools/*/*.py scripts/menu_scenes.py); do
  case " ${generators[*]} " in *" $f "*) ;; *)
    case $f in
      tools/models/glb.py) continue ;;           # a library the model tools import
      tools/vehicles/catalogue.py) continue ;;   # reads the vehicle catalogue for the generators
      tools/checks/*.py) continue ;;             # checks of the tree; write nothing
      tools/levels/time_levels.py) continue ;;   # measures the levels in a build; writes no content
    esac
    echo "check_generated: $f is not in the list of generators" >&2; exit 1 ;;
  esac
done
for g in "${generators[@]}"; do
  (cd "$scratch" && python3 "$g" >/dev/null) || { echo "check_generated: $g failed" >&2; exit 1; }
done

if ! diff -r -q "$root/content" "$scratch/content" >/dev/null ||
   ! diff -r -q "$root/app/desktop" "$scratch/app/desktop" >/dev/null ||
   ! diff -r -q "$root/tests/scenarios" "$scratch/tests/scenarios" >/dev/null; then
  echo "check_generated: the committed content differs from what its generators write:" >&2
  for d in content app/desktop tests/scenarios; do
    diff -r -q "$root/$d" "$scratch/$d" | sed "s#$scratch/##; s#$root/##" >&2 || true
  done
  echo "run the generator named for each file and commit what it writes" >&2
  exit 1
fi
echo "Generated content is up to date."

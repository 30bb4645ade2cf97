// Pictures compared pixel for pixel: the canvas, screenshots and the native
// snapshots, all as RGB bytes ({ width, height, rgb }).
import assert from 'node:assert/strict';

// Equal pictures, or the first pixel that differs and how many do.
export function assertSamePicture(actual, expected, what) {
  assert.equal(`${actual.width}x${actual.height}`, `${expected.width}x${expected.height}`, `${what}: size`);
  let first = -1, count = 0;
  for (let i = 0; i < actual.width * actual.height; i++) {
    if (actual.rgb.compare(expected.rgb, i * 3, i * 3 + 3, i * 3, i * 3 + 3) !== 0) {
      if (first < 0) first = i;
      count++;
    }
  }
  if (count) {
    const at = (p) => [...p.rgb.subarray(first * 3, first * 3 + 3)].join(',');
    const x = first % actual.width, y = Math.floor(first / actual.width);
    assert.fail(`${what}: ${count} pixels differ, the first at (${x}, ${y}): ${at(actual)} instead of ${at(expected)}`);
  }
}

export function colourAt(picture, x, y) {
  return [...picture.rgb.subarray((y * picture.width + x) * 3, (y * picture.width + x) * 3 + 3)];
}

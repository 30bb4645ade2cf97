// The screen on the page: the canvas that shows what the program shows, at
// one canvas pixel a screen pixel, scaled to the page; what it shows as text;
// saving it as a picture and copying its text.
'use strict';

(function () {
  const symulacje = (window.symulacje = window.symulacje || {});

  // The standard 16 colours, as canvas pixels (RGBA bytes in memory).
  const PALETTE = [
    [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
    [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85],
    [255, 255, 255],
  ];
  const PIXELS = new Uint32Array(16);
  new Uint8Array(PIXELS.buffer).set(PALETTE.flatMap(([r, g, b]) => [r, g, b, 255]));

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const described = document.getElementById('screen-text');
  let image = null;
  // What the screen shows as text: the text screen's lines, or on the
  // graphics surface the texts drawn there.
  let text = '';
  let graphics = false;

  const touch = () => window.matchMedia('(pointer: coarse)').matches;

  // The scale: whole device pixels per screen pixel, as large as fits, so
  // that every pixel of the screen is the same square. Where not even one
  // device pixel a screen pixel fits (a narrow window), and on a touch
  // screen where the largest whole scale would leave much of the width
  // empty (a phone), the screen fills the room instead, each pixel still
  // drawn unsmoothed (image-rendering: pixelated), some a device pixel
  // wider than others.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = document.getElementById('screen-box');
    const width = box.clientWidth || window.innerWidth;
    const viewport = window.visualViewport ? window.visualViewport.height : window.innerHeight;
    let reserved = 24;
    for (const id of ['toolbar', 'keyrow', 'hint', 'ended']) {
      const part = document.getElementById(id);
      if (!part.hidden && part.offsetParent !== null) reserved += part.offsetHeight + 8;
    }
    const room = Math.max(1e-3, Math.min(width / canvas.width, Math.max(100, viewport - reserved) / canvas.height));
    const whole = Math.floor(room * ratio);
    const scale = whole >= 1 && (!touch() || whole >= 0.9 * room * ratio) ? whole / ratio : room;
    canvas.style.width = (canvas.width * scale).toFixed(3) + 'px';
    canvas.style.height = (canvas.height * scale).toFixed(3) + 'px';
    canvas.dataset.scale = (scale * ratio).toFixed(3);
  }
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);

  function show(colours, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
      fit();
    }
    if (!image) image = context.createImageData(width, height);
    const out = new Uint32Array(image.data.buffer);
    for (let i = 0; i < out.length; i++) out[i] = PIXELS[colours[i]];
    context.putImageData(image, 0, 0);
  }

  function describe(name) {
    canvas.setAttribute('aria-label', 'Ekran programu ' + name);
  }

  function setText(value, onGraphics) {
    text = value;
    graphics = onGraphics;
    described.textContent = graphics
      ? 'Ekran graficzny 640 na 480.' + (text ? ' Napisy na nim: ' + text.trim().split('\n').join('; ') + '.' : '')
      : text;
  }

  // The screen as it is on the canvas, pixel for pixel, as a PNG file.
  function save(name) {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name + '.png';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // The text screen as plain UTF-8 text (on the graphics surface, its texts).
  function copy() {
    return navigator.clipboard ? navigator.clipboard.writeText(text) : Promise.reject(new Error('no clipboard'));
  }

  function clear() {
    setText('', false);
    context.clearRect(0, 0, canvas.width, canvas.height);
  }

  symulacje.screen = { canvas, fit, show, describe, setText, save, copy, clear, touch };
})();

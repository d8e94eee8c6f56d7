// The page around the game: checks what the browser can do, shows the download's progress, passes the
// run's settings to the game and turns the first touch into started sound.
(function () {
  'use strict';
  var cover = document.getElementById('cover');
  var message = document.getElementById('message');
  var fill = document.getElementById('fill');
  var canvas = document.getElementById('canvas');

  function fail(text) {
    cover.className = 'error';
    cover.style.display = 'flex';
    message.textContent = text;
    window.kernelworksError = text;
  }

  // The game's files are fetched by script, which a page opened from disk may not do.
  if (location.protocol === 'file:') {
    fail('This page must be served, not opened from a file: run scripts/serve-web.sh and open the address it prints.');
    return;
  }
  var probe = document.createElement('canvas');
  var gl = probe.getContext('webgl2');
  if (!gl) {
    fail('This browser cannot show the game: it needs WebGL 2, which is missing or turned off here.');
    return;
  }
  var info = gl.getExtension('WEBGL_debug_renderer_info');
  var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');

  // A software GL draws on the CPU: a phone's pixel density with multisampling and the sun's shadows keeps
  // it a few frames a second behind, and the page's frames wait for it. It gets the light path: one pixel
  // per CSS pixel, no multisampling, no shadows. A GPU keeps all three. ?render=full or light chooses.
  var SOFTWARE_GL = /swiftshader|llvmpipe|softpipe|software|basic render driver/i;
  function renderPathFor(rendererName, requested) {
    var light = requested === 'light' || (requested !== 'full' && SOFTWARE_GL.test(rendererName));
    return light ? { name: 'light', msaa: 0, highDpi: false, shadows: false }
                 : { name: 'full', msaa: 4, highDpi: true, shadows: true };
  }

  var query = new URLSearchParams(location.search);
  var test = window.kernelworksTest || {};
  var path = renderPathFor(renderer, query.get('render') || test.render || '');
  var started = false;
  window.Module = {
    canvas: canvas,
    kwSeed: parseInt(query.get('seed') || test.seed || '1', 10) || 1,
    kwScene: parseInt(query.get('scene') || '0', 10) || 0,
    kwMsaa: path.msaa,
    kwHighDpi: path.highDpi,
    kwShadows: path.shadows,
    kwFail: fail,
    // A test may lay a save into a data folder that has none yet, before the game reads it.
    kwBeforeStart: function (FS) {
      if (!test.save) return;
      var file = '/data/GameSave.json';
      try { FS.stat(file); } catch (e) { FS.writeFile(file, JSON.stringify(test.save)); }
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + '%';
      if (text && !m && !started) message.textContent = text.replace(/\.\.\./, '…');
    },
    onRuntimeInitialized: function () {
      started = true;
      fill.style.width = '100%';
      cover.style.display = 'none';
    },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    onAbort: function (what) { fail('The game stopped: ' + what); }
  };

  // Browsers start sound only after a touch; the first one resumes SDL's audio context.
  function resumeSound() {
    var ctx = window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (e) {
    window.addEventListener(e, resumeSound, { capture: true, passive: true });
  });

  // The test hook: what the game reports about its run.
  window.kernelworks = {
    state: function () {
      var m = window.Module;
      return m.calledRun ? JSON.parse(m.UTF8ToString(m._kw_state())) : null; // null until main has run
    },
    writeBack: function (force) { if (window.Module.kwWriteBack) window.Module.kwWriteBack(!!force); },
    // The storage's write-backs so far: how many were stored, refused, and the folders last stored.
    storage: function () { return window.Module.kwStorageStats ? window.Module.kwStorageStats() : null; },
    // A link handed to the game as its cross-promotion button hands one: true when a tab was opened.
    openUrl: function (url) {
      var m = window.Module;
      return m.calledRun ? m.ccall('kw_open_url', 'number', ['string'], [url]) === 1 : null;
    },
    renderer: renderer,
    renderPath: path.name,
    renderPathFor: renderPathFor
  };

  var script = document.createElement('script');
  script.src = 'kernelworks.js';
  script.onerror = function () { fail('The game could not be downloaded (kernelworks.js).'); };
  document.body.appendChild(script);
})();

function files = demo_plots(out, tanh_net, patches, sweep, names)
%DEMO_PLOTS  The demo's plots, written as PNG files.
%   FILES = DEMO_PLOTS(OUT, TANH_NET, PATCHES, SWEEP, NAMES) writes into
%   the folder OUT the training curve and the test confusion matrix of the
%   tanh network (the results of DEMO_TANH_NETWORK, with the class NAMES),
%   the patch basis of DEMO_PATCH_FEATURES, squash_interp against tanh, and
%   the contrast map of DEMO_COLUMN_SWEEP, and returns the file names.
if ~exist(out, 'dir'), mkdir(out); end
quiet = warning('off', 'all');          % the plotting back end's notices
restore = onCleanup(@() warning(quiet));
if exist('OCTAVE_VERSION', 'builtin'), graphics_toolkit('gnuplot'); end
files = {};
h = figure('visible', 'off', 'position', [0 0 800 600]);
curve = tanh_net.curve;
passes = 1:size(curve, 1);

clf(h);
subplot(2, 1, 1);
plot(passes, curve(:, 1), '-o');
ylabel('pass objective');
title('tanh network trained by perceptron_train', 'interpreter', 'none');
subplot(2, 1, 2);
plot(passes, curve(:, 2), '-o', passes, curve(:, 3), '-s');
xlabel('pass'); ylabel('accuracy'); legend('train', 'test', 'location', 'southeast');
set(findobj(h, 'type', 'axes'), 'xtick', passes);
files{end + 1} = save_plot(h, out, 'training_curve.png');

clf(h);
K = numel(names);
cm = accumarray([tanh_net.truth(:), tanh_net.pred(:)], 1, [K K]);
imagesc(cm ./ sum(cm, 2)); colorbar;
set(gca, 'xtick', 1:K, 'ytick', 1:K, 'xticklabel', names, 'yticklabel', names, 'fontsize', 9);
xlabel('predicted class'); ylabel('true class');
title('confusion matrix, tanh network, test set');
files{end + 1} = save_plot(h, out, 'confusion_matrix.png');

clf(h);
basis = patches.basis;
Kb = size(basis, 1);
for k = 1:Kb
  subplot(2, ceil(Kb / 2), k);
  imagesc(reshape(basis(k, :), patches.side, patches.side)); axis image off; colormap(gray);
  title(sprintf('%d', k));
end
files{end + 1} = save_plot(h, out, 'patch_basis.png');

clf(h);
x = linspace(-12, 12, 4801);
subplot(2, 1, 1);
plot(x, squash_interp(x), x, tanh(x), '--');
legend({'squash_interp', 'tanh'}, 'location', 'southeast', 'interpreter', 'none');
title('table tanh');
subplot(2, 1, 2);
plot(x, squash_interp(x) - tanh(x));
xlabel('x'); ylabel('squash_interp - tanh', 'interpreter', 'none');
files{end + 1} = save_plot(h, out, 'squash_interp_error.png');

clf(h);
imagesc(sweep.contrast); axis image off; colormap(gray); colorbar;
title('local contrast, swept column by column with patch_gather_column', 'interpreter', 'none');
files{end + 1} = save_plot(h, out, 'contrast_map.png');
close(h);
end

function file = save_plot(h, out, name)
file = fullfile(out, name);
if exist('OCTAVE_VERSION', 'builtin')
  print(h, '-dpngcairo', '-r100', file);
else
  print(h, '-dpng', '-r100', file);
end
end

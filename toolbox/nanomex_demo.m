%NANOMEX_DEMO  Every nanomex module at work on Fashion-MNIST.
%   NANOMEX_DEMO loads Fashion-MNIST (60000 training and 10000 test images
%   of 28 x 28 clothing items in ten classes; Debian's dataset-fashion-mnist
%   package puts it in /usr/share/datasets/fashion-mnist) and runs the
%   steps in toolbox/demo, one file each:
%     demo_load                 the data
%     demo_tanh_network         a two-layer tanh network trained with
%                               perceptron_train, the samples shuffled with
%                               column_swap before every pass, predictions
%                               made with squash_interp
%     demo_shifted_network      a shifted-logistic network fitted with
%                               perceptron_objective and L-BFGS
%     demo_logistic_regression  multinomial logistic regression with
%                               logistic_objective and L-BFGS
%     demo_patch_features       a 5 x 5 patch basis by PCA from
%                               patch_gather, features by patch_project,
%                               logistic regression on them
%     demo_column_sweep         a mosaic swept column by column with
%                               patch_gather_column, thinned windows with
%                               patch_gather_column_subsampled
%     demo_tree                 a tree of linear projections evaluated with
%                               projection_tree_eval
%     demo_plots                the plots
%   The L-BFGS fits compute their objective over blocks of the samples on
%   every core (NANOMEX_SHARDED: with octave-parallel in Octave, the open
%   pool in MATLAB) and print how many workers they use. The demo then
%   prints the test accuracies beside published figures for comparable
%   classifiers and the time of every step, writes PNG plots and shows
%   matmul_probe. Nothing is kept between runs.
%
%   NANOMEX_DEMO('quick') runs everything on a subset in well under a
%   minute. NANOMEX_DEMO(..., 'out', FOLDER) writes the plots into FOLDER
%   (default: nanomex-demo in the current folder); NANOMEX_DEMO(..., 'data',
%   FOLDER) reads Fashion-MNIST from FOLDER.
%
%   REPORT = NANOMEX_DEMO(...) returns a struct with the accuracies, times
%   and plot files.
%
%   A step runs on its own from the loaded data, e.g.
%     opts = demo_options('quick');
%     data = demo_load(opts);
%     r = demo_tree(data, opts);
%
%   See also DEMO_OPTIONS, NANOMEX_SELFTEST.

function report = nanomex_demo(varargin)
addpath(fullfile(fileparts(mfilename('fullpath')), 'demo'));
opts = demo_options(varargin{:});
t_all = tic();
if opts.quick
  demo_say('nanomex demo (quick subset)\n');
else
  demo_say('nanomex demo\n');
end

opts.step = 1; data = demo_load(opts);
opts.step = 2; tanh_net = demo_tanh_network(data, opts);
opts.step = 3; shifted = demo_shifted_network(data, opts);
opts.step = 4; logistic = demo_logistic_regression(data, opts);
opts.step = 5; patches = demo_patch_features(data, opts);
sweep = demo_column_sweep(data, opts);
opts.step = 6; tree = demo_tree(data, opts);

acc = struct('tanh_net', tanh_net.acc, 'logistic_net', shifted.acc, ...
             'logistic', logistic.acc, 'patch_features', patches.acc, ...
             'tree', tree.acc, 'tree_train', tree.acc_train);
times = struct('load', data.time, 'tanh_net', tanh_net.time, ...
               'logistic_net', shifted.time, 'logistic', logistic.time, ...
               'patches', patches.time, 'sweep', sweep.time, 'tree', tree.time);

opts.step = 7; demo_title(opts, 'Results on the Fashion-MNIST test set');
fmt = '   %-60s %8s %10s\n';
demo_say(fmt, 'classifier', 'test acc', 'published');
demo_say(fmt, 'tanh network, 100 hidden units (perceptron_train)', sprintf('%.4f', acc.tanh_net), '~0.87');
demo_say(fmt, sprintf('shifted-logistic network, %d hidden (perceptron_objective)', shifted.hidden), ...
         sprintf('%.4f', acc.logistic_net), '~0.87');
demo_say(fmt, 'multinomial logistic regression (logistic_objective)', sprintf('%.4f', acc.logistic), '~0.84');
demo_say(fmt, 'logistic regression on patch features (patch_project)', sprintf('%.4f', acc.patch_features), '-');
demo_say(fmt, sprintf('projection tree, depth %d (projection_tree_eval)', tree.depth), ...
         sprintf('%.4f', acc.tree), '~0.79');
demo_say('   (published: the benchmark figures of the Fashion-MNIST authors for logistic\n');
demo_say('    regression, a 100-unit multilayer perceptron and a decision tree)\n');
steps = fieldnames(times);
parts = cell(1, numel(steps));
for i = 1:numel(steps)
  parts{i} = sprintf('%s %.1f s', strrep(steps{i}, '_', ' '), times.(steps{i}));
end
demo_say('   time per step: %s\n', strjoin(parts, ', '));

opts.step = 8; demo_title(opts, 'Writing plots');
files = demo_plots(opts.out, tanh_net, patches, sweep, data.names);
for i = 1:numel(files)
  demo_say('   %s\n', files{i});
end
demo_say('   plots are in %s\n', opts.out);

opts.step = 9;
demo_title(opts, 'matmul_probe ([1 2; 3 4], [5; 6]) prints the product and its ownership flag');
matmul_probe([1 2; 3 4], [5; 6]);

times.total = toc(t_all);
demo_say('\nnanomex demo finished in %.1f s\n', times.total);
report = struct('accuracy', acc, 'times', times, 'plots', {files}, 'curve', tanh_net.curve, ...
                'quick', opts.quick, 'chance', 1 / data.K);
end
